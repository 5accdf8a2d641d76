// Shared test support: a temporary program directory, running the whole program on the
// scripted machine, and golden screens.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "pc/scripted/scripted_machine.h"
#include "run/run_state.h"
#include "run/settings.h"

namespace tasto::testing {

// A fresh folder that plays the program's directory; removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Copies the lesson material files (and whatever else the build puts beside the program)
// from the build folder into dir (small stand-ins for those the build does not make) and writes a TAST.CFG of the standard settings (unless
// with_config is false), so that the program's start-up checks and its configuration read
// pass. The program file itself need not be there: the start-up check verifies the running
// test program (stamped by the build) and a program file in dir only when one exists.
void InstallProgramFiles(const TempDir& dir, bool with_config = true);
// The text of TAST.CFG for a settings record, as the program writes it.
std::string ConfigText(const Settings& from);
// A scripted machine whose program file lies in dir (the program's directory is dir).
pc::ScriptedMachine::Options MachineIn(const TempDir& dir,
                                       pc::DisplayCard card = pc::DisplayCard::kVga);

// How a run of the whole program ended.
struct RunResult {
  std::optional<int> exit_code;  // empty: the script ran out while the program waited
  std::string screen;            // the screen as the run left it
};

// Runs the program in dir with the script that build lays on the machine.
RunResult RunScript(pc::ScriptedMachine& machine, const std::function<void(pc::ScriptedMachine&)>& build,
                    std::optional<unsigned> seed = 1);

// Lays on the script what takes a run from its start through the introduction to the main
// menu: a key for the first screen, then Space at each of the introduction's waits, each
// one long after the page before it has been typed (the pages are typed at a random pace;
// a key pressed while a page is typed would only beep). The script's cursor is left where
// the main menu waits for its first key.
void PassIntro(pc::ScriptedMachine& machine);

// Presses chord as soon as ready() holds, polling once a millisecond of the machine's clock
// from the script's cursor on. Lay it last: the keys of the press go where the script ends.
void PressWhen(pc::ScriptedMachine& machine, std::function<bool()> ready, std::string chord);

// One row of a screen dump (1..25), without its line break.
std::string Row(const std::string& screen, int row);

// Compares text with tests/data/golden/NAME; prints both on a mismatch. With the environment
// variable TASTO_UPDATE_GOLDEN=1 the file is written instead.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& text);

// A run of the program on a scripted machine, its state as start-up makes it (standard
// settings, the frame prepared), for testing one screen or helper without the whole program.
class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture() : run_(machine_) {}
  void SetUp() override;
  pc::ScriptedMachine machine_;
  RunScope run_;
  // The parts of the run's state that tests set and look at.
  Settings& settings = run_.State().settings;
  ModifierState& modifierState = run_.State().modifierState;
  std::mt19937& randomGenerator = run_.State().randomGenerator;
};

}  // namespace tasto::testing
