#include "run/run_state.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tasto {
namespace {

using testing::RunResult;

// The main menu's first cell of the body, whose attribute is the background colour, and the
// highlighted menu of the bar, as a run leaves them waiting in the menu.
struct MenuSeen {
  std::uint8_t body_attr = 0;
  std::uint8_t current_menu = 0;
  bool hook_has_the_run = false;
};

TEST(RunState, ASecondRunInTheSameProcessStartsAfresh) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  // The first run changes the background colour (not saved) and moves to the last menu,
  // then ends with "Koniec".
  pc::ScriptedMachine first(testing::MachineIn(dir));
  MenuSeen changed;
  const RunResult one = testing::RunScript(first, [&](pc::ScriptedMachine& m) {
    testing::PassIntro(m);
    for (int i = 0; i < 4; ++i) m.Press("Right");
    for (const char* chord : {"Down", "Down", "Enter", "Right", "Right", "Up", "Enter"}) m.Press(chord);
    m.At([&] { changed = {first.Screen().At(1, 2).attr, TheRun().menuState.current, true}; });
    m.Press("Esc");
    m.Press("Enter");
  });
  ASSERT_EQ(one.exit_code, 0);
  ASSERT_EQ(changed.body_attr, 0x01);
  ASSERT_EQ(changed.current_menu, 5);

  pc::ScriptedMachine second(testing::MachineIn(dir));
  MenuSeen fresh;
  testing::RunScript(second, [&](pc::ScriptedMachine& m) {
    testing::PassIntro(m);
    m.At([&] {
      const pc::InterruptVector hook = second.Keys().GetVector();
      fresh = {second.Screen().At(1, 2).attr, TheRun().menuState.current, hook.context == &TheRun()};
    });
  });
  EXPECT_EQ(fresh.body_attr, StandardSettings()[ScreenElement::KolorTla].Attribute());
  EXPECT_EQ(fresh.current_menu, 1);
  EXPECT_TRUE(fresh.hook_has_the_run);  // the keyboard hook reaches its run through the vector
}

TEST(RunState, NestedScopesGiveTheOuterRunBack) {
  pc::ScriptedMachine outer_machine, inner_machine;
  RunScope outer(outer_machine);
  {
    RunScope inner(inner_machine);
    EXPECT_EQ(&TheMachine(), &inner_machine);
  }
  EXPECT_EQ(&TheMachine(), &outer_machine);
}

TEST(RunStateDeathTest, UsingTheStateOutsideEveryRunStopsAtOnce) {
  EXPECT_DEATH(TheRun(), "outside a run");
}

}  // namespace
}  // namespace tasto
