#include "input/keyboard_hook.h"

#include <gtest/gtest.h>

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
