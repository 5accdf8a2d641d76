/*
 * Checks the bytes a held-key tracker sends through its callback: makes for presses and repeats,
 * and one break for a key that is held. The bytes pile up in a vector that Take empties, so each
 * expectation covers only what was sent since the Take before it.
 */
#include "pc/host/held_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Sent {
  std::vector<int> bytes;
  // The callback captures this, so a Sent has to stay where it was built, or the bytes would go to
  // the old object.
  pc::HeldKeys keys{[this](std::uint8_t byte) { bytes.push_back(byte); }};
  std::vector<int> Take() { return std::exchange(bytes, {}); }
};

pc::KeyName Key(std::string_view name) { return *pc::FindKey(name); }

TEST(HeldKeys, MakesOnPressAndRepeatBreaksOnlyAfterAMake) {
  Sent s;
  EXPECT_FALSE(s.keys.Release(Key("a")));  // held before the display opened
  EXPECT_EQ(s.Take(), std::vector<int>{});
  s.keys.Press(Key("RAlt"));
  s.keys.Press(Key("RAlt"));  // a typematic repeat
  EXPECT_EQ(s.Take(), (std::vector<int>{0xE0, 0x38, 0xE0, 0x38}));
  EXPECT_TRUE(s.keys.Release(Key("RAlt")));
  EXPECT_EQ(s.Take(), (std::vector<int>{0xE0, 0xB8}));
  EXPECT_FALSE(s.keys.Release(Key("RAlt")));  // released twice: one break
  EXPECT_EQ(s.Take(), std::vector<int>{});
  // Left and right Alt are two keys.
  s.keys.Press(Key("LAlt"));
  EXPECT_FALSE(s.keys.Held(Key("RAlt")));
  EXPECT_TRUE(s.keys.Held(Key("LAlt")));
}

TEST(HeldKeys, ReleaseAllBreaksEveryKeyHeldOnce) {
  Sent s;
  s.keys.Press(Key("LShift"));
  s.keys.Press(Key("Up"));
  s.keys.Press(Key("q"));
  s.keys.Release(Key("q"));
  s.Take();
  EXPECT_TRUE(s.keys.ReleaseAll());
  std::vector<int> bytes = s.Take();
  // The order of the breaks is left open, so the bytes are sorted: LShift gives 0xAA, Up gives
  // 0xE0 0xC8, and q, released earlier, gives nothing more.
  std::sort(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes, (std::vector<int>{0xAA, 0xC8, 0xE0}));
  EXPECT_FALSE(s.keys.AnyHeld());
  EXPECT_FALSE(s.keys.ReleaseAll());
  EXPECT_EQ(s.Take(), std::vector<int>{});
}

}  // namespace
