/*
 * Checks how browser key events, each a code, a pressed flag, a repeat flag and a time in
 * milliseconds, become the bytes of a PC keyboard. The bytes gather in a queue that the tests
 * empty between steps. A left Ctrl press is held back until a later event or Settle decides
 * whether it belongs to AltGr, which is why the times matter in the last two tests.
 */
#include "pc/web/web_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string_view>
#include <vector>

namespace pc {
namespace {

// Copies the queue before clearing it, so each call returns just the bytes sent since the one
// before.
std::vector<int> Take(WebKeyboard& keys) {
  std::vector<int> bytes(keys.Bytes().begin(), keys.Bytes().end());
  keys.Bytes().clear();
  return bytes;
}

// A release repeats the press with the high bit set on its last byte: 0x1E gives 0x9E, while a
// leading 0xE0 stays as it is.
struct CodeCase {
  std::string_view code;
  std::vector<int> press, release;
};

TEST(WebKeys, PhysicalKeysSendTheirSet1Bytes) {
  const CodeCase cases[] = {
      {"KeyA", {0x1E}, {0x9E}},
      {"ShiftLeft", {0x2A}, {0xAA}},
      {"ShiftRight", {0x36}, {0xB6}},
      {"AltLeft", {0x38}, {0xB8}},
      {"AltRight", {0xE0, 0x38}, {0xE0, 0xB8}},
      {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"Numpad8", {0x48}, {0xC8}},
      {"Delete", {0xE0, 0x53}, {0xE0, 0xD3}},
      {"Backspace", {0x0E}, {0x8E}},
      {"Tab", {0x0F}, {0x8F}},
      {"F10", {0x44}, {0xC4}},
      {"Semicolon", {0x27}, {0xA7}},
      {"IntlBackslash", {0x2B}, {0xAB}},
  };
  for (const CodeCase& c : cases) {
    // A new keyboard for each case keeps a key held in one from affecting the next.
    WebKeyboard keys;
    EXPECT_TRUE(keys.Event(c.code, true, false, 10));
    EXPECT_EQ(Take(keys), c.press) << c.code;
    EXPECT_TRUE(keys.Event(c.code, false, false, 20));
    EXPECT_EQ(Take(keys), c.release) << c.code;
  }
}

TEST(WebKeys, KeysThePcLacksAndF11AreLeftToTheBrowser) {
  WebKeyboard keys;
  for (std::string_view code : {"F11", "MetaLeft", "ContextMenu", "", "NoSuchKey"}) {
    EXPECT_FALSE(keys.Event(code, true, false, 1)) << code;
    EXPECT_FALSE(keys.Event(code, false, false, 2)) << code;
  }
  EXPECT_TRUE(keys.Bytes().empty());
}

TEST(WebKeys, RepeatsAndBreaksOnlyForKeysHeld) {
  WebKeyboard keys;
  keys.Event("KeyJ", false, false, 1);  // held before the page had the focus
  // A repeat without a first press sends nothing, just like the stray release before it.
  keys.Event("KeyJ", true, true, 2);
  EXPECT_TRUE(Take(keys).empty());
  keys.Event("KeyJ", true, false, 3);
  keys.Event("KeyJ", true, true, 4);
  keys.Event("KeyJ", false, false, 5);
  // The repeat is sent as a second press byte, followed by one release: 0x24, 0x24, 0xA4.
  EXPECT_EQ(Take(keys), (std::vector<int>{0x24, 0x24, 0xA4}));
}

TEST(WebKeys, LosingTheFocusReleasesEveryKeyHeld) {
  WebKeyboard keys;
  keys.Event("ShiftRight", true, false, 1);
  keys.Event("AltRight", true, false, 2);
  keys.Event("KeyA", true, false, 3);
  Take(keys);
  keys.ReleaseAll();
  std::vector<int> released = Take(keys);
  // Sorting leaves the order of the released keys open; 0xE0 and 0xB8 both come from the right
  // Alt.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<int>{0x9E, 0xB6, 0xB8, 0xE0}));
  keys.Event("KeyA", false, false, 9);  // its real release, after the focus came back
  EXPECT_TRUE(Take(keys).empty());
}

// Windows reports AltGr as a left Ctrl press and the right Alt press at the same moment.
TEST(WebKeys, TheLeftCtrlOfAltGrIsDropped) {
  WebKeyboard keys;
  EXPECT_TRUE(keys.Event("ControlLeft", true, false, 100.0));
  // The event is accepted, yet its bytes wait, since a right Alt press may still follow.
  EXPECT_TRUE(Take(keys).empty());
  EXPECT_TRUE(keys.Event("AltRight", true, false, 100.0));
  keys.Event("KeyA", true, false, 180);
  keys.Event("KeyA", false, false, 260);
  keys.Event("ControlLeft", true, true, 400);  // repeats come in the same pairs
  keys.Event("AltRight", true, true, 400);
  keys.Event("ControlLeft", false, false, 500);
  keys.Event("AltRight", false, false, 500);
  // A time long after the last event shows that the dropped Ctrl does not turn up late.
  keys.Settle(1000);
  // The right Alt's press, 'A' down and up, the Alt's repeat and its release; neither 0x1D nor
  // 0x9D of the Ctrl appears.
  EXPECT_EQ(Take(keys), (std::vector<int>{0xE0, 0x38, 0x1E, 0x9E, 0xE0, 0x38, 0xE0, 0xB8}));
}

TEST(WebKeys, ARealLeftCtrlIsSentBeforeTheNextKeyOrWhenItsWindowHasPassed) {
  {
    WebKeyboard keys;
    keys.Event("ControlLeft", true, false, 100);
    keys.Event("KeyA", true, false, 100.2);  // not right Alt: the Ctrl was real
    EXPECT_EQ(Take(keys), (std::vector<int>{0x1D, 0x1E}));
  }
  {
    WebKeyboard keys;
    keys.Event("ControlLeft", true, false, 100);
    keys.Event("AltRight", true, false, 130);  // right Alt a moment later: both real
    EXPECT_EQ(Take(keys), (std::vector<int>{0x1D, 0xE0, 0x38}));
  }
  {
    WebKeyboard keys;
    keys.Event("ControlLeft", true, false, 100);
    // A due time exists just while a Ctrl press is pending, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(keys.SettleDueMs());
    EXPECT_EQ(*keys.SettleDueMs(), 100 + WebKeyboard::kAltGrWindowMs);
    keys.Settle(120);
    EXPECT_TRUE(Take(keys).empty());
    // The end of the window counts as passed: settling at exactly the due time sends the Ctrl.
    keys.Settle(100 + WebKeyboard::kAltGrWindowMs);
    EXPECT_EQ(Take(keys), (std::vector<int>{0x1D}));
    EXPECT_FALSE(keys.SettleDueMs());
    keys.Event("ControlLeft", true, true, 300);
    keys.Event("ControlLeft", false, false, 400);
    // Once its press was sent as real, the Ctrl's repeat and release are sent too.
    EXPECT_EQ(Take(keys), (std::vector<int>{0x1D, 0x9D}));
  }
}

}  // namespace
}  // namespace pc
