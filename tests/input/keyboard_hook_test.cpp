#include "input/keyboard_hook.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/harness.h"

namespace tasto {
namespace {

class KeyboardHookTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    bios_ = machine_.Keys().GetVector();
    InstallKeyboardHook();
  }
  void TearDown() override { RestoreKeyboardVector(); }
  void Send(std::initializer_list<int> bytes) {
    for (int b : bytes) machine_.Keys().Interrupt(static_cast<std::uint8_t>(b));
  }
  pc::InterruptVector bios_;
};

TEST_F(KeyboardHookTest, TracksLeftAndRightShiftAndAlt) {
  Send({42});
  EXPECT_EQ(modifierState.LeftShift, 1);
  Send({170});
  EXPECT_EQ(modifierState.LeftShift, 0);
  EXPECT_EQ(modifierState.LastScanCode, 0);  // Shift codes never reach it

  Send({224, 56});
  EXPECT_EQ(modifierState.RightAlt, 1);
  EXPECT_EQ(modifierState.LeftAlt, 0);
  Send({224, 184});
  EXPECT_EQ(modifierState.RightAlt, 0);

  Send({56});
  EXPECT_EQ(modifierState.LeftAlt, 1);
  EXPECT_EQ(modifierState.RightAlt, 0);
  Send({184, 54});
  EXPECT_EQ(modifierState.LeftAlt, 0);
  EXPECT_EQ(modifierState.RightShift, 1);
}

// Besides the last scan code the hook keeps the fresh presses in order: make codes that
// follow their own break (or come first), counted, each with the four sides as they were at
// that press and the clock. A held key's repeated make codes are no fresh presses; Shift,
// Alt, Ctrl and the prefix are none either.
TEST_F(KeyboardHookTest, QueuesTheFreshPressesWithTheirSides) {
  struct Case {
    const char* what;
    std::vector<int> bytes;
    std::vector<int> codes;     // the fresh presses' make codes
    std::array<bool, 4> sides;  // the last one's: left Shift, right Shift, left Alt, right Alt
  };
  const std::array<bool, 4> none{}, lshift{true, false, false, false}, ralt{false, false, false, true};
  const std::vector<Case> cases = {
      {"nothing", {}, {}, none},
      {"a press", {30}, {30}, none},
      {"a press and its release", {30, 158}, {30}, none},
      {"a held key repeating", {30, 30, 30, 30}, {30}, none},
      {"pressed again after its break", {30, 158, 30}, {30, 30}, none},
      {"a second key while the first is held", {30, 31, 31}, {30, 31}, none},
      {"the first again after the second's press", {30, 31, 30}, {30, 31}, none},
      {"three keys come and go", {30, 158, 31, 159, 32, 160}, {30, 31, 32}, none},
      {"with the left Shift held", {42, 30, 170}, {30}, lshift},
      {"Shift pressed after the key", {30, 42}, {30}, none},
      {"with the right Alt", {224, 56, 30, 158, 224, 184}, {30}, ralt},
      {"Shift and Alt alone", {42, 170, 56, 184, 224, 56, 224, 184}, {}, none},
      {"Ctrl press and release", {29, 157}, {}, none},
      {"an arrow behind the prefix", {224, 72, 224, 200, 224, 72}, {72, 72}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreKeyboardVector();
    InstallKeyboardHook();
    for (int b : c.bytes) machine_.Keys().Interrupt(static_cast<std::uint8_t>(b));
    ASSERT_EQ(modifierState.FreshPresses, c.codes.size());
    for (std::size_t n = 0; n < c.codes.size(); ++n)
      EXPECT_EQ(FreshPressNumber(modifierState, static_cast<std::uint8_t>(n)).code, c.codes[n]) << n;
    if (c.codes.empty()) continue;
    const FreshPress& last = FreshPressNumber(modifierState, static_cast<std::uint8_t>(c.codes.size() - 1));
    const std::array<bool, 4> sides{last.leftShift != 0, last.rightShift != 0, last.leftAlt != 0,
                                    last.rightAlt != 0};
    EXPECT_EQ(sides, c.sides);
  }
}

// The queue keeps the last 16 presses; the count wraps at 256 in step with the slots.
TEST_F(KeyboardHookTest, TheQueueKeepsTheLastSixteenPresses) {
  for (int n = 0; n < 300; ++n) {
    const int code = 16 + n % 10;  // Q to P
    machine_.Keys().Interrupt(static_cast<std::uint8_t>(code));
    machine_.Keys().Interrupt(static_cast<std::uint8_t>(code + 128));
  }
  EXPECT_EQ(modifierState.FreshPresses, 300 % 256);
  for (int n = 300 - 16; n < 300; ++n)
    EXPECT_EQ(FreshPressNumber(modifierState, static_cast<std::uint8_t>(n)).code, 16 + n % 10) << n;
}

TEST_F(KeyboardHookTest, RightCtrlEndsThePrefixSoAltAfterItIsLeftAlt) {
  Send({224, 29, 56});
  EXPECT_EQ(modifierState.LeftAlt, 1);
  EXPECT_EQ(modifierState.RightAlt, 0);
  EXPECT_EQ(machine_.Keys().PortWrites(), std::vector<std::uint8_t>{10});  // the Ctrl press
}

TEST_F(KeyboardHookTest, FakeShiftsAroundAGreyKeyCountAsShift) {
  Send({224, 42, 224, 72});
  EXPECT_EQ(modifierState.LeftShift, 1);
  EXPECT_EQ(modifierState.LastScanCode, 72);
  Send({224, 200, 224, 170});
  EXPECT_EQ(modifierState.LastScanCode, 200);
  EXPECT_EQ(modifierState.LeftShift, 0);
  Send({56});
  EXPECT_EQ(modifierState.LeftAlt, 1);
}

TEST_F(KeyboardHookTest, KeysReachLastScanCodeAndTheBiosBuffer) {
  Send({30});
  EXPECT_EQ(modifierState.LastScanCode, 30);
  Send({158});
  EXPECT_EQ(modifierState.LastScanCode, 158);
  Send({29, 157});
  EXPECT_EQ(modifierState.LastScanCode, 157);  // Ctrl release does, Ctrl press does not
  ASSERT_TRUE(machine_.KeyPressed());
  EXPECT_EQ(machine_.ReadKey(), 'a');
}

TEST_F(KeyboardHookTest, RestoringGivesBackTheVectorFoundAtStart) {
  EXPECT_NE(machine_.Keys().GetVector(), bios_);
  RestoreKeyboardVector();
  EXPECT_EQ(machine_.Keys().GetVector(), bios_);
}

}  // namespace
}  // namespace tasto
