#include "shell/program.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tasto {
namespace {

TEST(Program, KoniecClearsTheScreenInTheStartAttributeAndGivesTheKeyboardBack) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  pc::ScriptedMachine machine(testing::MachineIn(dir));
  // The cell under the cursor at start has attribute 9E: the start attribute is 1E.
  machine.Screen().SetAttribute(0x9E);
  machine.Screen().GoTo(1, 2);
  machine.Screen().Put('x');
  machine.Screen().GoTo(1, 2);
  const pc::InterruptVector bios = machine.Keys().GetVector();

  const testing::RunResult result = testing::RunScript(machine, [](pc::ScriptedMachine& m) {
    testing::PassIntro(m);
    m.Press("Esc");
    m.Press("Enter");
  });

  ASSERT_TRUE(result.exit_code);
  EXPECT_EQ(*result.exit_code, 0);
  EXPECT_EQ(machine.FailureMessage(), "");  // a normal end: the window closes at once
  EXPECT_EQ(machine.Keys().GetVector(), bios);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(machine.Screen().At(column, row), (pc::Cell{' ', 0x1E})) << column << "," << row;
  EXPECT_EQ(machine.Screen().Attribute(), 0x1E);
  EXPECT_EQ(machine.Screen().Column(), 1);
  EXPECT_EQ(machine.Screen().Row(), 1);
}

TEST(Program, SkippingTheIntroductionStartsAtTheMainMenuAsPassingItDoes) {
  const auto screen_at_menu = [](bool skip) {
    testing::TempDir dir;
    testing::InstallProgramFiles(dir);
    pc::ScriptedMachine machine(testing::MachineIn(dir));
    if (!skip) testing::PassIntro(machine);
    machine.Press("Down");  // the menu answers: its first list opens
    try {
      RunProgram(machine, 1, {.skip_intro = skip});
      ADD_FAILURE() << "the program ended";
    } catch (const pc::ScriptExhausted&) {
    }
    return machine.ScreenText();
  };
  const std::string skipped = screen_at_menu(true);
  EXPECT_EQ(skipped, screen_at_menu(false));
  EXPECT_NE(skipped.find("┌"), std::string::npos) << skipped;
}

// Without the introduction every other step of start-up still runs: the first run's question
// about TAST.CFG, then the frame with the menu at once.
TEST(Program, WithoutTheIntroductionTheMenuFollowsTheConfiguration) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir, /*with_config=*/false);
  pc::ScriptedMachine machine(testing::MachineIn(dir));
  std::string question, menu;
  machine.Wait(300);
  machine.At([&] { question = machine.ScreenText(); });
  machine.Press("Del");
  machine.Press("Enter");
  machine.Wait(300);
  machine.At([&] { menu = machine.ScreenText(); });
  machine.Press("Esc");
  machine.Press("Enter");

  EXPECT_EQ(RunProgram(machine, 1, {.skip_intro = true}), 0);
  EXPECT_NE(question.find("Nie moge znalesc pliku TAST.CFG"), std::string::npos) << question;
  EXPECT_NE(testing::Row(menu, 1).find("Poziom III"), std::string::npos) << menu;
  EXPECT_TRUE(std::filesystem::exists(dir.File("TAST.CFG")));
}

}  // namespace
}  // namespace tasto
