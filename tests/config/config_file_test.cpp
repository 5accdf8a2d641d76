/*
 * Checks the text of TAST.CFG and its way to and from disk. The first tests turn settings into
 * text and parse text in memory, handing the same ConfigValueTexts record to both calls. The later
 * ones run ReadConfigFile and WriteConfigFile in a temporary program folder and then look at the
 * settings, the folder, the screen and the exit code. Keys that answer the recovery prompt must be
 * queued before the read starts, because the prompt is answered inside that call. One rule runs
 * through the reading tests: a file is taken whole or leaves the settings as they were.
 */
#include "config/config_file.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_recovery.h"
#include "input/polish_font.h"
#include "run/run_state.h"
#include "support/harness.h"

namespace tasto {
namespace {

using testing::TempDir;

// The file of the standard settings, line by line as the program must write it.
constexpr std::string_view kStandardFile =
    "; ***** DZWIEK *****\r\n"
    "; 0 - wylaczony, 1 - wlaczony\r\n"
    "\r\n"
    "DzwiekBledu=1\r\n"
    "DzwiekNaukaStuk=1\r\n"
    "DzwiekNaukaBlad=1\r\n"
    "\r\n"
    "\r\n"
    "; ***** KOLORY *****\r\n"
    ";        0 - czarny, 1 - niebieski, 2 - zielony, 3 - popielaty, 4 - czerwony,\r\n"
    ";              5 - karmazynowy, 6 - brazowy, 7 - jasnoszary, 8 - ciemnoszary,\r\n"
    ";                 9 - jasnoniebieski, 10 - jasnozielony, 11 - jasnopopielaty,\r\n"
    ";           12 - jasnoczerwony, 13 - jasnokarmazynowy, 14 - zolty, 15 - bialy\r\n"
    "; Znaki moga przyjmowac wartosci: 0 - 15, natomiast tlo: 0 - 7;\r\n"
    "\r\n"
    "KolorTla-znaki=2\r\n"
    "KolorTla-tlo=0\r\n"
    "KolorPodpowiedzi-znaki=0\r\n"
    "KolorPodpowiedzi-tlo=2\r\n"
    "KolorMenu-znaki=15\r\n"
    "KolorMenu-tlo=2\r\n"
    "KolorBelki-znaki=15\r\n"
    "KolorBelki-tlo=0\r\n"
    "KolorTekstu-znaki=10\r\n"
    "KolorTekstu-tlo=0\r\n"
    "KolorKlawiszy-znaki=2\r\n"
    "KolorKlawiszy-tlo=0\r\n"
    "KolorLiniiObrysowujacejKlawiszeBazowe-znaki=13\r\n"
    "KolorLiniiObrysowujacejKlawiszeBazowe-tlo=0\r\n"
    "KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty-znaki=10\r\n"
    "KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty-tlo=0\r\n"
    "KolorKlawiszaKtoryNalezyNacisnac-znaki=11\r\n"
    "KolorKlawiszaKtoryNalezyNacisnac-tlo=1\r\n"
    "KolorBlednieNacisnietegoKlawisza-znaki=11\r\n"
    "KolorBlednieNacisnietegoKlawisza-tlo=4\r\n"
    "KolorTekstuDoPrzepisywaniaPodczasNauki-znaki=10\r\n"
    "KolorTekstuDoPrzepisywaniaPodczasNauki-tlo=0\r\n"
    "KolorStrzaleczkiWskazujacejAktualnaLitere-znaki=11\r\n"
    "KolorStrzaleczkiWskazujacejAktualnaLitere-tlo=0\r\n"
    "KolorStrzaleczkiWskazujacejBlednieNapisanaLitere-znaki=13\r\n"
    "KolorStrzaleczkiWskazujacejBlednieNapisanaLitere-tlo=0\r\n"
    "\r\n"
    "\r\n"
    "; ***** PL *****\r\n"
    "; 1 - emulacja programowa, 2 - zainstalowane sprzetowo (na karcie Hercules)\r\n"
    "; 3 - wersja polskawa\r\n"
    "\r\n"
    "PolskieLitery=3\r\n";

// Splits at CR LF and drops the line ends. The text must end in CR LF, because pos steps over the
// two bytes of a line end that was found. For "a\r\n\r\n" pos goes 0, 3, 5 and the result is "a"
// and "".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Puts eol after the last line too, so joining what Lines returned gives back the same bytes.
std::string Join(const std::vector<std::string>& lines, std::string_view eol = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(eol);
  return text;
}

// The standard file with line n (1-based) replaced.
std::string WithLine(int n, const std::string& line) {
  std::vector<std::string> lines = Lines(kStandardFile);
  lines[n - 1] = line;
  return Join(lines);
}

// GoogleTest builds a new fixture for each test, so values_ starts empty there. Within a test it
// keeps what earlier calls left in it, unless the test resets it.
class ConfigFileTest : public ::testing::Test {
 protected:
  // The value texts a run keeps between reads and writes; empty at its start.
  ConfigValueTexts values_;
};

TEST_F(ConfigFileTest, WritesTheStandardFileLineForLine) {
  const std::string text = ConfigFileText(StandardSettings(), values_);
  EXPECT_EQ(text, kStandardFile);
  // The 48 lines are 30 keys (3 switches, 13 elements with two lines each, the mode) and 18
  // comment or empty lines.
  EXPECT_EQ(Lines(text).size(), 48u);
}

TEST_F(ConfigFileTest, TheTestProgramFolderHoldsTheStandardFile) {
  // Binary mode leaves CR LF as stored, so the comparison covers the line ends as well.
  std::ifstream in(std::string(TASTO_TEST_DATA_DIR) + "/program/TAST.CFG", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            kStandardFile);
}

TEST_F(ConfigFileTest, WritesTheFileNumberingOfTheModesAndTheSwitchesOff) {
  Settings s = StandardSettings();
  s.DzwiekNaukaStuk = false;
  s.polishMode = PolishMode::kSoftwareFont;
  std::vector<std::string> lines = Lines(ConfigFileText(s, values_));
  EXPECT_EQ(lines[4], "DzwiekNaukaStuk=0");
  // Index 47 is the last line. The file's number for the software font is 1 and for the Hercules
  // hardware 2, while the standard file holds 3.
  EXPECT_EQ(lines[47], "PolskieLitery=1");
  s.polishMode = PolishMode::kHerculesHardware;
  EXPECT_EQ(Lines(ConfigFileText(s, values_))[47], "PolskieLitery=2");
}

TEST_F(ConfigFileTest, WrittenSettingsReadBackTheSame) {
  Settings odd = StandardSettings();
  odd.DzwiekBledu = false;
  odd.DzwiekNaukaBlad = false;
  odd.polishMode = PolishMode::kSoftwareFont;
  // Spreads the pairs over both ranges. Steps of 5 modulo 16 give no foreground twice within 16
  // elements, and the background cycles through 0 to 7: element 0 gets {15, 0}, element 1 {4, 1},
  // element 2 {9, 2}.
  for (int i = 0; i < kScreenElementCount; ++i)
    odd.colours[i] = {static_cast<std::uint8_t>((i * 5 + 15) % 16), static_cast<std::uint8_t>(i % 8)};
  Settings mono = StandardSettings();
  mono.colours = MonoColours;
  mono.polishMode = PolishMode::kHerculesHardware;

  for (const Settings& written : {StandardSettings(), odd, mono}) {
    // Read over a record that differs everywhere, so that every field must come from the file.
    Settings start = written;
    start.DzwiekBledu = !written.DzwiekBledu;
    for (ColourPair& pair : start.colours) pair = {7, 7};
    start.polishMode = written.polishMode == PolishMode::kPlainLetters ? PolishMode::kSoftwareFont
                                                                       : PolishMode::kPlainLetters;
    // The text is built before the parse begins, so the reader meets value texts already filled by
    // a write, as in a run that saves and then reads again. They also carry over from one round to
    // the next.
    const ConfigReadResult read = ParseConfigText(ConfigFileText(written, values_), start, values_);
    ASSERT_EQ(read.outcome, ConfigReadResult::Outcome::kAccepted);
    EXPECT_EQ(read.settings, written);
  }
}

TEST_F(ConfigFileTest, ReaderRulesAcceptOrRefuse) {
  using Outcome = ConfigReadResult::Outcome;
  const std::vector<std::string> standard = Lines(kStandardFile);
  std::vector<std::string> reordered(standard.rbegin(), standard.rend());
  reordered.insert(reordered.begin() + 7, ";; a comment of our own");
  // begin() has to be taken anew, since the insertion before may have moved the storage. This one
  // pushes the added comment line from index 7 to 8.
  reordered.insert(reordered.begin() + 3, "");
  std::vector<std::string> missing_one = standard;
  missing_one.erase(missing_one.begin() + 15);  // KolorTla-znaki
  std::vector<std::string> repeated = standard;
  repeated.push_back("DzwiekBledu=0");
  std::vector<std::string> missing_and_repeated = missing_one;
  // Makes 30 accepted lines again, but only 29 different keys, so counting lines alone would pass
  // this file.
  missing_and_repeated.push_back("DzwiekBledu=0");
  // 13 characters and 300 more make 313, of which the report keeps the first 255.
  const std::string long_line = "DzwiekBledu=1" + std::string(300, 'x');

  struct Case {
    const char* what;
    std::string file;
    Outcome outcome;
    std::string shown = {};  // the rejected line
  };
  // The rules these cases fix: a semicolon marks a comment only in the first column, and a line of
  // blanks is not an empty line. One character, an equals sign, blank or colon, stands between key
  // and value, and nothing may follow the value. A foreground may have a leading zero (05), a
  // background may not (07). A bad line rejects the file and is shown; a file of good lines is
  // still incomplete when a key is missing or given twice.
  const std::vector<Case> cases = {
      {"standard file", std::string(kStandardFile), Outcome::kAccepted},
      {"LF line ends", Join(standard, "\n"), Outcome::kAccepted},
      {"no end of the last line", Join(standard).substr(0, kStandardFile.size() - 2), Outcome::kAccepted},
      {"DOS end-of-file mark", Join(standard) + "\x1A", Outcome::kAccepted},
      {"keys reordered, comments and empty lines added", Join(reordered), Outcome::kAccepted},
      {"comment after a blank", WithLine(2, " ; 0 - wylaczony"), Outcome::kRejectedLine, " ; 0 - wylaczony"},
      {"blank line of spaces", WithLine(3, "  "), Outcome::kRejectedLine, "  "},
      {"switch with a trailing blank", WithLine(4, "DzwiekBledu=1 "), Outcome::kRejectedLine, "DzwiekBledu=1 "},
      {"blank as separator", WithLine(4, "DzwiekBledu 1"), Outcome::kAccepted},
      {"colon as separator", WithLine(4, "DzwiekBledu:1"), Outcome::kAccepted},
      {"switch 2", WithLine(4, "DzwiekBledu=2"), Outcome::kRejectedLine, "DzwiekBledu=2"},
      {"key without separator", WithLine(4, "DzwiekBledu"), Outcome::kRejectedLine, "DzwiekBledu"},
      {"key in other case", WithLine(4, "dzwiekBledu=1"), Outcome::kRejectedLine, "dzwiekBledu=1"},
      {"unknown key", WithLine(4, "Glosnosc=1"), Outcome::kRejectedLine, "Glosnosc=1"},
      {"foreground 15", WithLine(16, "KolorTla-znaki=15"), Outcome::kAccepted},
      {"foreground 05", WithLine(16, "KolorTla-znaki=05"), Outcome::kAccepted},
      {"foreground 16", WithLine(16, "KolorTla-znaki=16"), Outcome::kRejectedLine, "KolorTla-znaki=16"},
      {"foreground 25", WithLine(16, "KolorTla-znaki=25"), Outcome::kRejectedLine, "KolorTla-znaki=25"},
      {"foreground 100", WithLine(16, "KolorTla-znaki=100"), Outcome::kRejectedLine, "KolorTla-znaki=100"},
      {"foreground empty", WithLine(16, "KolorTla-znaki="), Outcome::kRejectedLine, "KolorTla-znaki="},
      {"foreground letter", WithLine(16, "KolorTla-znaki=a"), Outcome::kRejectedLine, "KolorTla-znaki=a"},
      {"background 7", WithLine(17, "KolorTla-tlo=7"), Outcome::kAccepted},
      {"background 8", WithLine(17, "KolorTla-tlo=8"), Outcome::kRejectedLine, "KolorTla-tlo=8"},
      {"background 07", WithLine(17, "KolorTla-tlo=07"), Outcome::kRejectedLine, "KolorTla-tlo=07"},
      {"mode 0", WithLine(48, "PolskieLitery=0"), Outcome::kRejectedLine, "PolskieLitery=0"},
      {"mode 4", WithLine(48, "PolskieLitery=4"), Outcome::kRejectedLine, "PolskieLitery=4"},
      {"mode 2", WithLine(48, "PolskieLitery=2"), Outcome::kAccepted},
      {"over-long line, shown cut", WithLine(4, long_line), Outcome::kRejectedLine, long_line.substr(0, 255)},
      {"29 keys", Join(missing_one), Outcome::kIncomplete},
      {"30 keys and one twice", Join(repeated), Outcome::kIncomplete},
      {"one key missing, another twice", Join(missing_and_repeated), Outcome::kIncomplete},
      {"empty file", "", Outcome::kIncomplete},
      {"comments only", "; one\r\n;two\r\n\r\n", Outcome::kIncomplete},
  };
  for (const Case& c : cases) {
    // Puts each case back to the state at start-up; otherwise the value texts of the case before
    // would still be there when this one is parsed.
    values_ = {};
    const ConfigReadResult read = ParseConfigText(c.file, StandardSettings(), values_);
    EXPECT_EQ(read.outcome, c.outcome) << c.what;
    EXPECT_EQ(read.rejected_line, c.shown) << c.what;
    if (read.outcome != Outcome::kAccepted) {
      // A refusal must hand back the starting settings even when good lines came before the bad
      // one.
      EXPECT_EQ(read.settings, StandardSettings()) << c.what;
    }
  }
}

TEST_F(ConfigFileTest, AcceptedValuesBecomeSettings) {
  std::vector<std::string> lines = Lines(kStandardFile);
  lines[3] = "DzwiekBledu=0";
  // The leading zero has no effect on the value: 05 here and 7 on the next line become the pair
  // {5, 7}.
  lines[15] = "KolorTla-znaki=05";
  lines[16] = "KolorTla-tlo=7";
  lines[47] = "PolskieLitery=2";
  const ConfigReadResult read = ParseConfigText(Join(lines), StandardSettings(), values_);
  ASSERT_EQ(read.outcome, ConfigReadResult::Outcome::kAccepted);
  EXPECT_FALSE(read.settings.DzwiekBledu);
  EXPECT_EQ(read.settings[ScreenElement::KolorTla], (ColourPair{5, 7}));
  EXPECT_EQ(read.settings.polishMode, PolishMode::kHerculesHardware);
}

// Thirty accepted lines are not enough: every one of the 30 keys must be among them, or the
// file is incomplete and none of its values reaches the settings, whichever key is missing.
TEST_F(ConfigFileTest, AKeyNeverGivenMakesTheFileIncompleteWhateverMakesUpTheCount) {
  const std::vector<std::string> standard = Lines(kStandardFile);
  struct Case {
    int line;               // of the key that is missing (0-based), replaced by ...
    const char* stand_in;   // ... a repeat of another key
  };
  // Each repeat keeps the count at 30 accepted lines with 29 different keys. The missing keys
  // include the first and the last of the file, and index 20 is KolorMenu-tlo, replaced by a
  // second line for the other half of the same pair.
  for (const Case& c : {Case{3, "DzwiekNaukaBlad=0"}, Case{19, "DzwiekBledu=0"}, Case{20, "KolorMenu-znaki=4"},
                        Case{40, "KolorTla-tlo=1"}, Case{47, "DzwiekNaukaStuk=0"}}) {
    SCOPED_TRACE(standard[c.line]);
    std::vector<std::string> lines = standard;
    lines[c.line] = c.stand_in;
    lines[4] = "DzwiekNaukaStuk=0";  // a value that differs from the standard one
    // As at start-up (the key table's value texts empty) and after a write filled them.
    for (bool written : {false, true}) {
      values_ = {};
      // Called only for the value texts it leaves in values_; the returned text is dropped. The
      // missing key then has a text from the write, so a reader that took a filled text as proof
      // of a given key would accept the file.
      if (written) ConfigFileText(StandardSettings(), values_);
      const ConfigReadResult read = ParseConfigText(Join(lines), StandardSettings(), values_);
      EXPECT_EQ(read.outcome, ConfigReadResult::Outcome::kIncomplete) << written;
      EXPECT_EQ(read.settings, StandardSettings()) << written;
    }
  }
}

// ReadConfigFile and WriteConfigFile on a program directory.
class ConfigFileOnDiskTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Sends the program's reads and writes of TAST.CFG to this test's own folder. The stored path
    // ends in a slash.
    run_.State().programDirectory = dir_.Path().string() + "/";
  }
  // Runs fn; returns the exit code it ended the program with, or nothing if it returned.
  template <class Fn>
  std::optional<int> ExitOf(Fn fn) {
    // The program ends by throwing pc::ProgramExit, which lets a test see the code and carry on.
    // An empty result means a normal return and must not be confused with code 0, which Esc at the
    // prompt gives. Other exceptions pass through and fail the test.
    try {
      fn();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
  TempDir dir_;
};

TEST_F(ConfigFileOnDiskTest, ReadingMode1LoadsThePolishFont) {
  dir_.Write("TAST.CFG", WithLine(48, "PolskieLitery=1"));
  // Code 134 still shows å here, so the ą and its glyph found below must come from the read
  // itself.
  ASSERT_EQ(machine_.CharacterGenerator().UnicodeOf(134), u'å');
  ReadConfigFile();
  EXPECT_EQ(settings.polishMode, PolishMode::kSoftwareFont);
  EXPECT_EQ(machine_.CharacterGenerator().UnicodeOf(134), u'ą');
  EXPECT_EQ(machine_.CharacterGenerator().GlyphOf(134), PolishFont()[0]);
}

TEST_F(ConfigFileOnDiskTest, ARejectedLineIsShownAndNothingOfTheFileIsKept) {
  // Accepted lines come before the bad one; none of them may reach the settings.
  std::vector<std::string> lines = Lines(kStandardFile);
  lines[3] = "DzwiekBledu=0";
  lines[15] = "KolorTla-znaki=4";
  // Backgrounds end at 7, so 9 is refused. The reader gets to this line, index 30, only after
  // accepting the changed values at 3 and 15.
  lines[30] = "KolorBlednieNacisnietegoKlawisza-tlo=9";
  dir_.Write("TAST.CFG", Join(lines));
  machine_.Press("Esc");
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), 0);
  EXPECT_EQ(settings, StandardSettings());
  EXPECT_EQ(testing::Row(machine_.ScreenText(), 1), std::string("\"KolorBlednieNacisnietegoKlawisza-tlo=9\"") + std::string(40, ' '));
  EXPECT_TRUE(testing::MatchesGolden("config_rejected_line.txt", machine_.ScreenText()));
  EXPECT_EQ(dir_.Read("TAST.CFG"), Join(lines));  // Esc writes nothing
}

TEST_F(ConfigFileOnDiskTest, ControlBytesOfARejectedLineShowAsTheirGlyphs) {
  // Backspaces, a bell and a tab would rub out or move what the line shows if written as a
  // teletype writes them.
  std::vector<std::string> lines = Lines(kStandardFile);
  lines[3] = "DzwiekBledu=1\b\b\b\b\x07\tX";
  dir_.Write("TAST.CFG", Join(lines));
  machine_.Press("Esc");
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), 0);
  // Each control byte fills one cell: 2 quotes, 13 characters, 4 backspaces, the bell, the tab and
  // the X make 22, and 58 blanks complete the row of 80.
  EXPECT_EQ(testing::Row(machine_.ScreenText(), 1), "\"DzwiekBledu=1◘◘◘◘•○X\"" + std::string(58, ' '));
  EXPECT_EQ(testing::Row(machine_.ScreenText(), 2).substr(0, 18), "Nie rozumiem co zn");
}

TEST_F(ConfigFileOnDiskTest, AnIncompleteFileIsReportedAndRecreatedOnDel) {
  dir_.Write("TAST.CFG", "; nothing here\r\n");
  // Both keys wait in the queue before the read. After Del the call returns instead of ending the
  // program, with the standard file on disk and the standard settings in force.
  machine_.Press("Del");
  machine_.Press("2");
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), std::nullopt);
  EXPECT_TRUE(testing::MatchesGolden("config_incomplete_del.txt", machine_.ScreenText()));
  EXPECT_EQ(dir_.Read("TAST.CFG"), kStandardFile);
  EXPECT_EQ(settings, StandardSettings());
}

// Del replaces a refused file with standard values; the refused file is kept first as
// TAST.BAK (an older TAST.BAK gives way), so that one typo costs the user nothing. The
// prompt's screen is the same as without a copy; Esc keeps the file where it is.
TEST_F(ConfigFileOnDiskTest, TheRefusedFileIsKeptAsTastBakBeforeDelReplacesIt) {
  std::vector<std::string> typo = Lines(kStandardFile);
  // This blank alone gets the file refused. The other file loses its last line, PolskieLitery, and
  // is refused for having 29 keys.
  typo[3] = "DzwiekBledu=0 ";  // a trailing blank
  typo[15] = "KolorTla-znaki=4";
  std::vector<std::string> short_one = Lines(kStandardFile);
  short_one.pop_back();
  const struct {
    const char* what;
    std::string file;
    bool older_backup;
    const char* key;  // the answer to the prompt
  } cases[] = {
      {"a rejected line", Join(typo), false, "Del"},
      {"an incomplete file, an older TAST.BAK", Join(short_one), true, "Del"},
      {"an empty file", "", true, "Del"},
      {"Esc", Join(typo), true, "Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the copy left by the round before. Where there is none, remove returns false and does
    // not throw.
    std::filesystem::remove(dir_.File("TAST.BAK"));
    if (c.older_backup) dir_.Write("TAST.BAK", "; an older copy\r\n");
    dir_.Write("TAST.CFG", c.file);
    machine_.Screen().Clear();
    machine_.Press(c.key);
    machine_.Press("2");
    const std::optional<int> exit = ExitOf([] { ReadConfigFile(); });
    if (std::string_view(c.key) == "Esc") {
      EXPECT_EQ(exit, 0);
      EXPECT_EQ(dir_.Read("TAST.CFG"), c.file);
      EXPECT_EQ(dir_.Read("TAST.BAK"), "; an older copy\r\n");
      continue;
    }
    EXPECT_EQ(exit, std::nullopt);
    EXPECT_EQ(dir_.Read("TAST.CFG"), kStandardFile);
    ASSERT_TRUE(std::filesystem::is_regular_file(dir_.File("TAST.BAK")));
    EXPECT_EQ(dir_.Read("TAST.BAK"), c.file);
    // Nothing else appears in the folder: no temporary left over.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) ++entries;
    // The two are TAST.CFG and TAST.BAK.
    EXPECT_EQ(entries, 2);
  }
  // The screen of an incomplete file and Del stays what it was.
  dir_.Write("TAST.CFG", "; nothing here\r\n");
  machine_.Screen().Clear();
  // The golden file is shared with a test that starts on a fresh screen, so the output must begin
  // in the top left corner here too.
  machine_.Screen().GoTo(1, 1);
  machine_.Press("Del");
  machine_.Press("2");
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), std::nullopt);
  EXPECT_TRUE(testing::MatchesGolden("config_incomplete_del.txt", machine_.ScreenText()));
  EXPECT_EQ(dir_.Read("TAST.BAK"), "; nothing here\r\n");
}

TEST_F(ConfigFileOnDiskTest, AFileThatCannotBeReadEndsInTheRunTimeErrorStop) {
  std::filesystem::create_directory(dir_.Path() / "TAST.CFG");  // found, but not a file
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), 5);
  // The closing blank is part of the match, so that a longer number starting with 5 does not pass.
  EXPECT_EQ(testing::Row(machine_.ScreenText(), 1).substr(0, 16), "Runtime error 5 ");
}

TEST_F(ConfigFileOnDiskTest, WritingReplacesTheFileWhole) {
  dir_.Write("TAST.CFG", "old");
  settings.polishMode = PolishMode::kHerculesHardware;
  WriteConfigFile();
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(settings));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);  // no temporary left
  EXPECT_EQ(machine_.ScreenText(), pc::ScriptedMachine().ScreenText());  // nothing shown
}

TEST_F(ConfigFileOnDiskTest, ARefusedWriteKeepsTheOldFileAndStopsWithTheDosNumber) {
  namespace fs = std::filesystem;
  // Each of these bites root too, whom permissions do not stop.
  const std::string old = "old settings";
  const struct {
    std::string what;
    // Must return void, because ASSERT_EQ leaves the function it stands in with a plain return. A
    // failed assertion therefore ends only the lambda, and the loop goes on.
    std::function<void()> prepare;
    int code;
  } cases[] = {
      {"a file without write bits", [&] {
         dir_.Write("TAST.CFG", old);
         fs::permissions(dir_.File("TAST.CFG"), fs::perms::owner_read | fs::perms::group_read);
       }, 5},
      {"a link to a pipe", [&] {
         ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
         fs::create_symlink("pipe", dir_.Path() / "TAST.CFG");
       }, 5},
      {"a folder", [&] { fs::create_directory(dir_.Path() / "TAST.CFG"); }, 5},
      {"a link into a folder that is not there", [&] {
         // The link itself exists but its target's folder does not, hence DOS error 3, path not
         // found, where the other cases give 5, access denied.
         fs::create_symlink("no/such/folder/TAST.CFG", dir_.Path() / "TAST.CFG");
       }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
    c.prepare();
    // symlink_status looks at the link and not at its target, so the check after the write notices
    // a link that was replaced by a file.
    const auto before = fs::symlink_status(dir_.Path() / "TAST.CFG").type();
    machine_.Screen().Clear();
    EXPECT_EQ(ExitOf([] { WriteConfigFile(); }), c.code);
    EXPECT_EQ(fs::symlink_status(dir_.Path() / "TAST.CFG").type(), before);
    // Only the regular file has contents to compare; opening the pipe to read it would wait for a
    // writer.
    if (before == fs::file_type::regular) {
      EXPECT_EQ(dir_.Read("TAST.CFG"), old);
    }
    const std::string message = "Runtime error " + std::to_string(c.code) + " ";
    EXPECT_EQ(testing::Row(machine_.ScreenText(), 1).substr(0, message.size()), message);
    if (fs::exists(dir_.Path() / "pipe")) {
      EXPECT_TRUE(fs::is_fifo(dir_.Path() / "pipe"));
    }
  }
}

TEST_F(ConfigFileOnDiskTest, ASaveTouchesNothingButTheFileAndKeepsItsModeAndLink) {
  namespace fs = std::filesystem;
  // Links and files planted where a save with a fixed temporary name would have written.
  dir_.Write("victim", "precious");
  // A save that opened this name for writing would follow the link and overwrite victim.
  fs::create_symlink(dir_.File("victim"), dir_.Path() / "TAST.CFG.tmp");
  dir_.Write("settings.cfg", "old");
  fs::permissions(dir_.File("settings.cfg"), fs::perms::owner_read | fs::perms::owner_write);
  // Renaming a new file onto TAST.CFG would turn the link into a regular file and leave
  // settings.cfg old. The checks below want the link kept, the new text in its target, and the
  // target's mode unchanged.
  fs::create_symlink("settings.cfg", dir_.Path() / "TAST.CFG");
  WriteConfigFile();
  EXPECT_EQ(dir_.Read("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir_.Path() / "TAST.CFG.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir_.Path() / "TAST.CFG"));
  EXPECT_EQ(dir_.Read("settings.cfg"), testing::ConfigText(settings));
  EXPECT_EQ(fs::status(dir_.File("settings.cfg")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The four are victim, TAST.CFG.tmp, settings.cfg and TAST.CFG.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), {}), 4);  // no temporary left
}

TEST_F(ConfigFileOnDiskTest, WhatIsNoFileOrTooLargeEndsTheReadInTheRunTimeErrorStop) {
  namespace fs = std::filesystem;
  // The first two cases would hang a reader that simply opened the file and read to its end:
  // /dev/zero has no end, and a plain open of a pipe waits for a writer.
  const struct {
    std::string what;
    std::function<void()> prepare;
    int code;
  } cases[] = {
      {"a link to a device that never ends", [&] { fs::create_symlink("/dev/zero", dir_.Path() / "TAST.CFG"); }, 5},
      {"a pipe without a writer", [&] { ASSERT_EQ(::mkfifo(dir_.File("TAST.CFG").c_str(), 0600), 0); }, 5},
      {"a file over 64 KB", [&] {
         dir_.Write("TAST.CFG", testing::ConfigText(StandardSettings()) + std::string(kMaxConfigFileBytes, ';'));
       }, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link itself, not the device it points to.
    std::filesystem::remove(dir_.Path() / "TAST.CFG");
    c.prepare();
    machine_.Screen().Clear();
    EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), c.code);
    const std::string message = "Runtime error " + std::to_string(c.code) + " ";
    EXPECT_EQ(testing::Row(machine_.ScreenText(), 1).substr(0, message.size()), message);
  }
  // The largest file that is read at all still is.
  dir_.Write("TAST.CFG", testing::ConfigText(StandardSettings()) +
                             std::string(kMaxConfigFileBytes - testing::ConfigText(StandardSettings()).size(), '\n'));
  // The padding brings the file to exactly kMaxConfigFileBytes, so the limit itself is allowed.
  // Line feeds serve as padding because they read as empty lines, which the reader accepts.
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), std::nullopt);
}

TEST_F(ConfigFileOnDiskTest, AReadOnlyFolderOrFileKeepsTheOldFile) {
  namespace fs = std::filesystem;
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root (run again unprivileged)";
  // A folder the user may not write to, with a TAST.CFG the user may write (a shared
  // install): the file is rewritten in place.
  dir_.Write("TAST.CFG", "old settings");
  // Without write permission on the folder no entry can be created or renamed in it, but an
  // existing file can still be opened for writing if its own mode allows that.
  fs::permissions(dir_.Path(), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(ExitOf([] { WriteConfigFile(); }), std::nullopt);
  EXPECT_EQ(dir_.Read("TAST.CFG"), testing::ConfigText(settings));
  // Such a folder without the file: nothing can be written.
  fs::permissions(dir_.Path(), fs::perms::owner_write, fs::perm_options::add);
  // Deleting an entry needs write permission on the folder, so it is given back for this step and
  // then taken away again.
  fs::remove(dir_.Path() / "TAST.CFG");
  fs::permissions(dir_.Path(), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(ExitOf([] { WriteConfigFile(); }), 5);
  fs::permissions(dir_.Path(), fs::perms::owner_write, fs::perm_options::add);
  // A read-only file in a writable folder is not replaced behind the user's back.
  dir_.Write("TAST.CFG", "old settings");
  fs::permissions(dir_.File("TAST.CFG"), fs::perms::owner_write, fs::perm_options::remove);
  // The folder would allow replacing the file by a rename whatever the file's own mode says, so
  // the refusal has to come from looking at that mode.
  EXPECT_EQ(ExitOf([] { WriteConfigFile(); }), 5);
  EXPECT_EQ(dir_.Read("TAST.CFG"), "old settings");
  // And a file that cannot be read stops the start as well.
  fs::permissions(dir_.File("TAST.CFG"), fs::perms::none);
  EXPECT_EQ(ExitOf([] { ReadConfigFile(); }), 5);
}

}  // namespace
}  // namespace tasto
