#include "config/config_recovery.h"

#include <sys/stat.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "input/keyboard_hook.h"
#include "input/polish_font.h"
#include "run/run_state.h"
#include "support/harness.h"

namespace tasto {
namespace {

using testing::TempDir;

int Beeps(pc::ScriptedMachine& machine) {
  int beeps = 0;
  for (const pc::SoundChange& change : machine.TakeSounds()) beeps += change.hz == 5000;
  return beeps;
}

// The prompt on a machine of either card, with the program's directory in a fresh folder
// and the keyboard hook installed as at start-up.
class RecoveryTest : public ::testing::Test {
 protected:
  void Start(pc::DisplayCard card) {
    machine_.emplace(testing::MachineIn(dir_, card));
    run_.emplace(*machine_);
    TheRun().programDirectory = dir_.Path().string() + "/";
    InstallKeyboardHook();
  }
  void TearDown() override { RestoreKeyboardVector(); }
  // Runs the prompt; the exit code if it ended the program.
  std::optional<int> RunPrompt() {
    try {
      ConfigRecoveryPrompt();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
  pc::ScriptedMachine& M() { return *machine_; }

  TempDir dir_;
  std::optional<pc::ScriptedMachine> machine_;
  std::optional<RunScope> run_;
};

TEST_F(RecoveryTest, OnlyEscAndDelAnswerThePromptAndEveryOtherKeyBeeps) {
  Start(pc::DisplayCard::kVga);
  // "S" is character 83, Del's scan code: it is not Del. Neither is the Del-less "Ins".
  for (const char* key : {"a", "LShift+s", "Ins", "Enter"}) M().Press(key);
  M().Press("Del");
  M().Press("x");     // the question ignores other keys, extended ones too, without a beep
  M().Press("Down");
  M().Press("Enter");  // stands for 1
  EXPECT_EQ(RunPrompt(), std::nullopt);
  EXPECT_EQ(Beeps(M()), 5);  // once on showing, once after each of the four other keys
  EXPECT_TRUE(testing::MatchesGolden("recovery_vga_enter.txt", M().ScreenText()));
  EXPECT_EQ(TheRun().settings.polishMode, PolishMode::kSoftwareFont);
  EXPECT_EQ(M().CharacterGenerator().GlyphOf(167), PolishFont()[167 - kPolishFontFirst]);
  Settings expected = StandardSettings();
  expected.polishMode = PolishMode::kSoftwareFont;
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(expected));
}

TEST_F(RecoveryTest, HerculesAnswer1WritesHardwareLettersAndMonochromeColours) {
  Start(pc::DisplayCard::kHercules);
  M().Press("Del");
  M().Press("1");
  EXPECT_EQ(RunPrompt(), std::nullopt);
  EXPECT_TRUE(testing::MatchesGolden("recovery_hercules_1.txt", M().ScreenText()));
  Settings expected = StandardSettings();
  expected.polishMode = PolishMode::kHerculesHardware;
  expected.colours = MonoColours;
  EXPECT_EQ(TheRun().settings, expected);
  const std::string file = dir_.Read("TAST.CFG");
  EXPECT_EQ(file, testing::ConfigText(expected));
  EXPECT_NE(file.find("\r\nKolorMenu-znaki=0\r\nKolorMenu-tlo=7\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nPolskieLitery=2\r\n"), std::string::npos);
}

TEST_F(RecoveryTest, Answer2KeepsPlainLettersAndTheStandardFileOnBothCards) {
  for (pc::DisplayCard card : {pc::DisplayCard::kVga, pc::DisplayCard::kHercules}) {
    Start(card);
    M().Press("Del");
    M().Press("2");
    EXPECT_EQ(RunPrompt(), std::nullopt);
    EXPECT_EQ(TheRun().settings, StandardSettings());
    EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(StandardSettings()));
    EXPECT_EQ(M().CharacterGenerator().UnicodeOf(134), u'å');  // no font loaded
    EXPECT_NE(M().ScreenText().find("Twoja decyzja (<Enter> = <1>): 2"), std::string::npos);
    RestoreKeyboardVector();
  }
}

// Where no TAST.CFG was found there is nothing to keep: no TAST.BAK appears.
TEST_F(RecoveryTest, WithoutAnOldFileNoBackupIsMade) {
  Start(pc::DisplayCard::kVga);
  M().Press("Del");
  M().Press("2");
  EXPECT_EQ(RunPrompt(), std::nullopt);
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(StandardSettings()));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("TAST.BAK")));
}

// TAST.BAK is a name of the program's: a link there (planted or not) is replaced, never
// written through, and the copy has TAST.CFG's mode, not the usual one.
TEST_F(RecoveryTest, TheOldFileIsKeptAsTastBakWithItsModeAndNoLinkIsWrittenThrough) {
  Start(pc::DisplayCard::kVga);
  dir_.Write("TAST.CFG", "broken\r\n");
  ASSERT_EQ(::chmod(dir_.File("TAST.CFG").c_str(), 0600), 0);
  dir_.Write("victim", "precious");
  std::filesystem::create_symlink(dir_.File("victim"), dir_.File("TAST.BAK"));
  M().Press("Del");
  M().Press("2");
  EXPECT_EQ(RunPrompt(), std::nullopt);
  EXPECT_EQ(dir_.Read("victim"), "precious");
  ASSERT_FALSE(std::filesystem::is_symlink(dir_.File("TAST.BAK")));
  EXPECT_EQ(dir_.Read("TAST.BAK"), "broken\r\n");
  EXPECT_EQ(std::filesystem::status(dir_.File("TAST.BAK")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(StandardSettings()));
}

// Only "no such file" means there is nothing to keep: a look-up that fails otherwise stops
// the program before TAST.CFG is touched.
TEST_F(RecoveryTest, ALookUpThatFailsButForNoSuchFileStopsBeforeTastCfgIsTouched) {
  Start(pc::DisplayCard::kVga);
  std::filesystem::create_symlink("loop2", dir_.File("TAST.CFG"));
  std::filesystem::create_symlink("TAST.CFG", dir_.File("loop2"));
  M().Press("Del");
  M().Press("2");
  EXPECT_EQ(RunPrompt(), 100);  // the disk read error
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("TAST.CFG")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_.File("TAST.BAK"))));
  EXPECT_NE(M().ScreenText().find("Runtime error 100"), std::string::npos);
}

TEST_F(RecoveryTest, EscGivesBackTheKeyboardAndWritesNothing) {
  Start(pc::DisplayCard::kVga);
  const pc::InterruptVector bios = M().Keys().BiosVector();
  dir_.Write("TAST.CFG", "broken");
  M().Press("Esc");
  EXPECT_EQ(RunPrompt(), 0);
  EXPECT_EQ(M().Keys().GetVector(), bios);
  EXPECT_EQ(dir_.Read("TAST.CFG"), "broken");
  EXPECT_NE(M().ScreenText().find("Twoj wybor (<Esc>,<Del>):"), std::string::npos);
}

TEST_F(RecoveryTest, TheErrorBeepFollowsItsSwitch) {
  Start(pc::DisplayCard::kVga);
  TheRun().settings.DzwiekBledu = false;
  M().Press("a");
  M().Press("Esc");
  EXPECT_EQ(RunPrompt(), 0);
  EXPECT_EQ(Beeps(M()), 0);
}

TEST_F(RecoveryTest, TheQuestionIsSkippedWhenAModeIsAlreadyChosen) {
  Start(pc::DisplayCard::kVga);
  TheRun().settings.polishMode = PolishMode::kHerculesHardware;
  M().Press("Del");
  EXPECT_EQ(RunPrompt(), std::nullopt);
  EXPECT_EQ(M().ScreenText().find("Kwestia"), std::string::npos);
  EXPECT_NE(dir_.Read("TAST.CFG").find("PolskieLitery=2"), std::string::npos);
}

}  // namespace
}  // namespace tasto
