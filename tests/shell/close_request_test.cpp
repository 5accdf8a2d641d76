/*
 * Checks that closing the display ends the program with exit code 0, the keyboard vector restored
 * and the screen blank in attribute 07. The script is laid first and plays once RunProgram is
 * called, with the close request coming either at the menu bar or over an open pull-down.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pc/scripted/scripted_machine.h"
#include "shell/program.h"
#include "support/harness.h"

namespace {

// A scripted machine whose display can be closed from the script, as the window's close
// button does.
class ClosableMachine : public pc::ScriptedMachine {
 public:
  explicit ClosableMachine(Options options) : ScriptedMachine(std::move(options)) {}
  void Close() { RequestClose(); }
};

// The cell may be longer than one character: " " gives rows of 80 characters for the text, "07"
// rows of 160 for the attributes.
std::string Blank(const std::string& cell) {
  std::string row;
  for (int column = 0; column < 80; ++column) row += cell;
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += row + "\n";
  return screen;
}

TEST(CloseRequest, EndsTheProgramAsKoniecDoes) {
  tasto::testing::TempDir dir;
  tasto::testing::InstallProgramFiles(dir);
  for (const bool with_pull_down_open : {false, true}) {
    SCOPED_TRACE(with_pull_down_open ? "pull-down open" : "menu bar");
    pc::ScriptedMachine::Options options;
    options.program_path = dir.File("tastopisarz");
    ClosableMachine machine(options);
    machine.Wait(500);
    if (with_pull_down_open) machine.Press("Down");
    machine.At([&] { machine.Close(); });
    EXPECT_EQ(tasto::RunProgram(machine, 1), 0);
    EXPECT_EQ(machine.Keys().GetVector(), machine.Keys().BiosVector()) << "interrupt 9 given back";
    EXPECT_EQ(machine.ScreenText(), Blank(" "));
    EXPECT_EQ(machine.Attributes(), Blank("07"));
  }
}

}  // namespace
