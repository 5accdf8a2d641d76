#include "shell/startup_checks.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "run/run_state.h"
#include "support/harness.h"

namespace tasto {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Valid lesson files and a standard TAST.CFG in a fresh program folder.
void WriteProgramFolder(const TempDir& dir) {
  dir.Write("TAST.L32", Lines({"ala", "ma", "kota"}));
  dir.Write("TAST.L33", Lines({"alabama", "kotlina", "malina"}));
  dir.Write("TAST.L34", Lines({"Ala ma kota.", "Kot ma Ale.", "Ola ma psa."}));
  dir.Write("TAST.L35", Lines({"Pierwszy akapit.", "*****", "Drugi akapit.", "*****"}));
  dir.Write("TAST.CFG", testing::ConfigText(StandardSettings()));
}

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : machine_(testing::MachineIn(dir_)) { WriteProgramFolder(dir_); }
  testing::RunResult Run(const std::function<void(pc::ScriptedMachine&)>& build = [](auto&) {}) {
    return testing::RunScript(machine_, build);
  }
  // A run in a fresh folder whose one file `name` holds content; the keyboard vector must be
  // given back however it ends.
  using RunResult = testing::RunResult;
  RunResult RunWith(const std::string& name, const std::string& content) {
    TempDir dir;
    WriteProgramFolder(dir);
    dir.Write(name, content);
    pc::ScriptedMachine machine(testing::MachineIn(dir));
    const RunResult run = testing::RunScript(machine, [](auto&) {});
    EXPECT_EQ(machine.Keys().GetVector(), machine.Keys().BiosVector()) << name;
    last_failure_ = machine.FailureMessage();
    return run;
  }
  std::string last_failure_;  // of the last RunWith
  TempDir dir_;
  pc::ScriptedMachine machine_;
};

TEST_F(StartUpTest, AFolderInOrderPassesWhateverTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path("/");
  const testing::RunResult run = Run();
  fs::current_path(before);
  EXPECT_EQ(run.exit_code, std::nullopt);  // waiting in the program, past the checks
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(StandardSettings()));
}

TEST_F(StartUpTest, NothingButOneEndOfLineIsWrittenWhenAllIsWell) {
  RunScope run(machine_);
  TheRun().programDirectory = dir_.Path().string() + "/";
  const std::string before = machine_.ScreenText();
  machine_.Screen().GoTo(5, 3);
  CheckStartupFiles();
  EXPECT_EQ(machine_.ScreenText(), before);
  EXPECT_EQ(machine_.Screen().Column(), 1);
  EXPECT_EQ(machine_.Screen().Row(), 4);
}

TEST_F(StartUpTest, AMissingLessonFileStopsTheStartAndTheLaterFilesAreNotLookedAt) {
  fs::remove(dir_.File("TAST.L33"));
  fs::remove(dir_.File("TAST.L34"));
  fs::create_directory(dir_.File("TAST.L34"));  // would be a run-time error if read
  const testing::RunResult run = Run();
  EXPECT_EQ(run.exit_code, 1);  // a failure, not a normal end
  EXPECT_EQ(testing::Row(run.screen, 3), "Nie moge znalesc pliku TAST.L33..." + std::string(46, ' '));
  EXPECT_EQ(machine_.FailureMessage(), "Nie moge znalesc pliku TAST.L33...");
  EXPECT_EQ(testing::Row(run.screen, 4), std::string(80, ' '));
  EXPECT_EQ(machine_.Keys().GetVector(), machine_.Keys().BiosVector());
}

TEST_F(StartUpTest, ABrokenLessonFileStopsWithItsMessage) {
  const RunResult short_file = RunWith("TAST.L32", Lines({"ala", "ma"}));
  EXPECT_EQ(short_file.exit_code, 1);
  EXPECT_TRUE(testing::MatchesGolden("startup_short_l32.txt", short_file.screen));

  struct Case {
    const char* file;
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"TAST.L33", Lines({"kot", "kot", "kot"}),
       "Blad w pliku TAST.L33 - za malo roznych niepustych linii (3 to minimum)."},
      {"TAST.L34", Lines({"Ala ma kota.", "Tab\tulator", "Ola ma psa."}),
       "Blad w pliku TAST.L34 - niedozwolony znak w linii 2, kolumna 4 (kod 9)."},
      {"TAST.L35", Lines({"*****", "akapit", "*****"}), "Blad w pliku TAST.L35 - pusty akapit."},
  };
  for (const Case& c : cases) {
    const RunResult run = RunWith(c.file, c.content);
    EXPECT_EQ(run.exit_code, 1) << c.file;
    EXPECT_EQ(testing::Row(run.screen, 3), c.message + std::string(80 - c.message.size(), ' '));
    EXPECT_EQ(last_failure_, c.message);
  }
}

TEST_F(StartUpTest, ALessonFileThatCannotBeReadEndsInTheRunTimeErrorStop) {
  fs::remove(dir_.File("TAST.L35"));
  fs::create_directory(dir_.File("TAST.L35"));
  const testing::RunResult run = Run();
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(testing::Row(run.screen, 3).substr(0, 16), "Runtime error 5 ");
  EXPECT_EQ(machine_.FailureMessage(), "Runtime error 5");
  EXPECT_EQ(machine_.Keys().GetVector(), machine_.Keys().BiosVector());
}

TEST_F(StartUpTest, AMissingConfigurationLeadsToTheRecoveryPrompt) {
  fs::remove(dir_.File("TAST.CFG"));
  const testing::RunResult run = Run([](pc::ScriptedMachine& m) { m.Press("Esc"); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(machine_.FailureMessage(), "");  // the user's own choice: the window closes at once
  EXPECT_TRUE(testing::MatchesGolden("startup_no_cfg_esc.txt", run.screen));
  EXPECT_FALSE(fs::exists(dir_.File("TAST.CFG")));
}

TEST_F(StartUpTest, TheFirstRunWritesTheChosenConfigurationAndGoesOn) {
  fs::remove(dir_.File("TAST.CFG"));
  const testing::RunResult run = Run([](pc::ScriptedMachine& m) {
    m.Press("Del");
    m.Press("Enter");
  });
  EXPECT_EQ(run.exit_code, std::nullopt);
  Settings expected = StandardSettings();
  expected.polishMode = PolishMode::kSoftwareFont;
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(expected));
  // The file just written was read back: the Polish font of its mode is loaded.
  EXPECT_EQ(machine_.CharacterGenerator().UnicodeOf(0x86), u'ą');
}

TEST_F(StartUpTest, AConfigurationThatCannotBeReadEndsInTheRunTimeErrorStop) {
  fs::remove(dir_.File("TAST.CFG"));
  fs::create_directory(dir_.File("TAST.CFG"));  // present, so no recovery prompt
  const testing::RunResult run = Run();
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(testing::Row(run.screen, 4).substr(0, 16), "Runtime error 5 ");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(StartUpTest, AFileOfTheProgramsNameInAFolderNotTheRunningProgramsIsNeverRead) {
  // The program folder here is not the test program's own folder (as an installed program's
  // per-user folder is not its bin/): whatever lies there under the program's name is the
  // user's, not the program, and neither refuses the start nor is read.
  std::string altered = ReadAll("/proc/self/exe");
  ASSERT_GT(altered.size(), 4096u);
  altered[altered.size() / 2] ^= 0x01;
  const std::function<void(const fs::path&)> plant[] = {
      [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << altered; },
      // 200 MiB, sparse: once read whole and refused.
      [](const fs::path& p) {
        std::ofstream(p, std::ios::binary) << "x";
        fs::resize_file(p, 200u << 20);
      },
      [](const fs::path& p) { fs::create_directory(p); },       // once a run-time error
      [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },  // once a stop
  };
  for (std::size_t i = 0; i < std::size(plant); ++i) {
    TempDir dir;
    WriteProgramFolder(dir);
    plant[i](dir.File("tastopisarz"));
    pc::ScriptedMachine machine(testing::MachineIn(dir));
    const testing::RunResult run = testing::RunScript(machine, [](auto&) {});
    EXPECT_EQ(run.exit_code, std::nullopt) << "case " << i << ": " << machine.FailureMessage();
    EXPECT_EQ(machine.FailureMessage(), "") << "case " << i;
  }
}

TEST(ProgramFileIntact, EveryPartOfTheFileCounts) {
  TempDir dir;
  const std::string program = ReadAll("/proc/self/exe");
  // The stamp slot, its marker and any other byte: a change anywhere is found.
  for (std::size_t at : {std::size_t{0}, program.size() / 3, program.size() - 1}) {
    std::string altered = program;
    altered[at] = static_cast<char>(altered[at] ^ 0x80);
    dir.Write("p", altered);
    EXPECT_FALSE(ProgramFileIntact(dir.File("p"))) << "byte " << at;
  }
  dir.Write("p", program + "x");
  EXPECT_FALSE(ProgramFileIntact(dir.File("p")));
  dir.Write("p", "no slot at all");
  EXPECT_FALSE(ProgramFileIntact(dir.File("p")));
  dir.Write("p", program);
  EXPECT_TRUE(ProgramFileIntact(dir.File("p")));
}

// "Zapisz konfigurację": menu 5, item 4.
void SaveConfigurationAndQuit(pc::ScriptedMachine& m) {
  testing::PassIntro(m);
  for (int i = 0; i < 4; ++i) m.Press("Right");
  m.Press("Enter");
  for (int i = 0; i < 3; ++i) m.Press("Down");
  m.Press("Enter");
  m.Press("Esc");
  m.Press("Enter");
}

TEST_F(StartUpTest, SavingFromTheMenuRewritesTheFileInItsOwnForm) {
  const std::string edited = "; moje ustawienia\n" + testing::ConfigText(StandardSettings()) +
                             "DzwiekBledu=0\r\n";
  // 31 key lines would be refused; drop the first DzwiekBledu line.
  std::string file = edited;
  file.erase(file.find("DzwiekBledu=1\r\n"), 15);
  dir_.Write("TAST.CFG", file);
  const testing::RunResult run = Run(SaveConfigurationAndQuit);
  EXPECT_EQ(run.exit_code, 0);
  Settings expected = StandardSettings();
  expected.DzwiekBledu = false;
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(expected));
}

TEST_F(StartUpTest, AFailedSaveStopsWithTheDosNumberAndKeepsTheOldFile) {
  const std::string old = dir_.Read("TAST.CFG");
  // A file without write bits is refused, for root too.
  fs::permissions(dir_.File("TAST.CFG"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const testing::RunResult run = Run(SaveConfigurationAndQuit);
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_NE(run.screen.find("Runtime error 5"), std::string::npos);
  EXPECT_EQ(dir_.Read("TAST.CFG"), old);
  EXPECT_EQ(machine_.Keys().GetVector(), machine_.Keys().BiosVector());
}

}  // namespace
}  // namespace tasto
