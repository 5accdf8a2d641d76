#include "shell/program.h"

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
  EXPECT_EQ(machine.Keys().GetVector(), bios);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(machine.Screen().At(column, row), (pc::Cell{' ', 0x1E})) << column << "," << row;
  EXPECT_EQ(machine.Screen().Attribute(), 0x1E);
  EXPECT_EQ(machine.Screen().Column(), 1);
  EXPECT_EQ(machine.Screen().Row(), 1);
}

}  // namespace
}  // namespace tasto
