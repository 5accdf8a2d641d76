// The settings screens reached from the configuration menu of the running program.
#include <string>

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "run/settings.h"
#include "support/harness.h"

namespace tasto::testing {
namespace {

// From the start: to the configuration menu, its pull-down open, on item `item`.
void OpenConfigurationItem(pc::ScriptedMachine& machine, int item) {
  PassIntro(machine);
  // Four steps right reach the configuration heading and Down opens its pull-down on item 1, so
  // the loop goes down item - 1 times: twice for item 3, not at all for item 1.
  for (int i = 0; i < 4; ++i) machine.Press("Right");
  machine.Press("Down");
  for (int i = 1; i < item; ++i) machine.Press("Down");
  machine.Press("Enter");
}

TEST(SettingsMenuTest, TheSoundItemOpensTheSoundScreenAndEnterKeepsTheChange) {
  TempDir dir;
  InstallProgramFiles(dir);
  pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
  Settings seen{};
  const RunResult run = RunScript(machine, [&](pc::ScriptedMachine& m) {
    OpenConfigurationItem(m, 1);
    m.Press("Space");
    m.Press("Enter");
    // Queued behind the keys, so the copy is taken after Enter has been handled and while the
    // program is still running. The lambda holds a reference to seen, which has to outlive
    // RunScript.
    m.At([&] { seen = TheRun().settings; });
  });
  EXPECT_FALSE(run.exit_code);
  // Space acts on the lit item alone: the first switch goes off while the second stays on.
  EXPECT_FALSE(seen.DzwiekBledu);
  EXPECT_TRUE(seen.DzwiekNaukaStuk);
  // Back in the main menu.
  EXPECT_NE(Row(run.screen, 1).find("Konfiguracja"), std::string::npos) << run.screen;
}

TEST(SettingsMenuTest, TheColoursItemOpensTheColourScreenAndTheMenuComesBackInTheNewColours) {
  TempDir dir;
  InstallProgramFiles(dir);
  pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
  Settings seen{};
  const RunResult run = RunScript(machine, [&](pc::ScriptedMachine& m) {
    OpenConfigurationItem(m, 2);
    for (std::string_view chord : {"Right", "Right", "Up", "Enter"}) m.Press(chord);
    m.At([&] { seen = TheRun().settings; });
  });
  EXPECT_FALSE(run.exit_code);
  EXPECT_EQ(seen[ScreenElement::KolorTla], (ColourPair{1, 0}));
  EXPECT_NE(Row(run.screen, 1).find("Konfiguracja"), std::string::npos) << run.screen;
  // Reads a cell of the redrawn menu, not just the stored setting. A text-mode attribute is
  // background * 16 + foreground, so the pair {1, 0} gives 0 * 16 + 1 = 0x01.
  EXPECT_EQ(machine.Screen().At(1, 2).attr, 0x01);
}

TEST(SettingsMenuTest, ThePolishLettersItemChangesWhatTheMenuShowsAfterwards) {
  struct Case {
    int chosen_item;  // on the Polish letters screen, opened in plain letters
    std::string_view first_item;
  };
  const Case cases[] = {{1, "Dźwięk"}, {3, "Dzwiek"}};
  for (const Case& c : cases) {
    TempDir dir;
    InstallProgramFiles(dir);
    pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
    const RunResult run = RunScript(machine, [&](pc::ScriptedMachine& m) {
      OpenConfigurationItem(m, 3);
      // The screen opens in plain letters with item 3 lit, so choosing item 1 takes two presses of
      // Up. Choosing item 3 takes none and serves as the control: Enter alone must leave the plain
      // spelling.
      for (int i = 3; i > c.chosen_item; --i) m.Press("Up");
      m.Press("Enter");
      m.Press("Enter");  // the main menu opens the configuration pull-down again
    });
    EXPECT_FALSE(run.exit_code);
    EXPECT_NE(Row(run.screen, 3).find(c.first_item), std::string::npos) << run.screen;
  }
}

}  // namespace
}  // namespace tasto::testing
