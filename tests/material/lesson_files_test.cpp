/*
 * Takes the lesson-file module from raw bytes up to the running program. The first tests hand text
 * straight to the splitter, the checker and the message function, without disk or program state.
 * The MaterialPick tests put files into a temporary program directory, seed the shared
 * randomGenerator and call a pick, which reads, checks and draws. A fault met there arrives as a
 * ProgramExit exception. A pick moves the generator on, so a test that needs a repeatable draw has
 * to seed first.
 */
#include "material/lesson_files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;
using Lines = std::vector<std::string>;

// A UTF-8 text in Mazovia bytes.
std::string M(std::string_view utf8) { return text::Utf8ToMazovia(utf8).bytes; }

// CR LF after every line, as the files beside the program have them.
std::string File(const Lines& lines) {
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  return content;
}

// A paragraph file of paragraphs given by their line lengths (lines of 'a').
std::string ParagraphFile(const std::vector<std::vector<int>>& paragraphs, const Lines& tail = {}) {
  // {{10}, {20, 30}} becomes five lines: 10 letters, an end line, 20 letters, 30 letters, an end
  // line. The tail gets no end line of its own, so it stands outside the closed paragraphs.
  Lines lines;
  for (const std::vector<int>& paragraph : paragraphs) {
    for (int length : paragraph) lines.push_back(std::string(length, 'a'));
    lines.push_back("*****");
  }
  lines.insert(lines.end(), tail.begin(), tail.end());
  return File(lines);
}

// CR LF counts as one end, so two pairs make two empty lines, not four, and an end that closes the
// text opens no further line. 0x1A stops the split: in the last case the letters after it are
// dropped.
TEST(MaterialLines, SplitsAtEveryKindOfLineEnd) {
  const struct {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\ndef", {"abc", "def"}},
      {"abc\r\n\r\ndef\r\n", {"abc", "", "def"}},
      {"abc\ndef\n", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"\r\n\r\n", {"", ""}},
      {"abc\r\n\x1A", {"abc"}},
      {"abc\x1A" "def\r\n", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitMaterialLines(c.content), c.lines) << ::testing::PrintToString(c.content);
}

TEST(MaterialLines, OnlyThePrintableCharactersOfTheKeysAreMaterial) {
  std::string accepted;
  for (int code = 0; code < 256; ++code)
    if (IsMaterialCharacter(static_cast<std::uint8_t>(code))) accepted += static_cast<char>(code);
  EXPECT_EQ(accepted.size(), 109u);  // the table's 111 characters but backspace and Enter
  for (char c : std::string_view(" az09!\"'{}<>?/;:_+=-"))
    EXPECT_NE(accepted.find(c), std::string::npos) << c;
  for (char c : std::string_view("\t\b\r\n`~\\|\x7F"))
    EXPECT_EQ(accepted.find(c), std::string::npos) << static_cast<int>(c);
  for (char c : "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_mz) EXPECT_NE(accepted.find(c), std::string::npos);
  EXPECT_FALSE(IsMaterialCharacter(0xC4));  // a box line
  EXPECT_FALSE(IsMaterialCharacter(0x84));  // ä of CP437, not a Polish letter
}

TEST(MaterialCheck, FindsTheFirstFaultInCheckOrder) {
  const std::string line79(79, 'x'), line80(80, 'x'), line85(85, 'x');
  // Only two different texts in fifty lines, so the file also breaks the rule of three different
  // lines; the length is reported first.
  Lines fifty(50, "abc");
  fifty[0] = line85;
  const struct {
    const char* what;
    bool paragraph_file;
    std::string content;
    MaterialFault fault;
    std::size_t line;
  } cases[] = {
      {"three lines", false, File({"ala", "ma", "kota"}), MaterialFault::kNone, 0},
      {"last line without its end", false, "ala\r\nma\r\nkota", MaterialFault::kNone, 0},
      {"two lines", false, File({"ala", "ma"}), MaterialFault::kTooFewLines, 0},
      {"empty file", false, "", MaterialFault::kTooFewLines, 0},
      {"79 characters pass", false, File({"ala", line79, "kota"}), MaterialFault::kNone, 0},
      {"80 characters fail", false, File({"ala", line80, "kota"}), MaterialFault::kLineTooLong, 2},
      {"long line before too few lines", false, File({line85, "ab"}), MaterialFault::kTooFewLines, 0},
      {"long line of fifty", false, File(fifty), MaterialFault::kLineTooLong, 1},
      {"same word three times", false, File({"ala", "ala", "ala"}), MaterialFault::kTooFewDifferentLines, 0},
      {"three empty lines", false, File({"", "", ""}), MaterialFault::kTooFewDifferentLines, 0},
      {"blanks are a line", false, File({"  ", "a", "b"}), MaterialFault::kNone, 0},
      {"tab", false, File({"ala", "ma\tkota", "psa"}), MaterialFault::kForbiddenCharacter, 2},
      {"backslash", false, File({"ala", "ma", "c:\\"}), MaterialFault::kForbiddenCharacter, 3},
      {"Polish letters", false, File({M("zażółć"), M("gęślą"), M("JAŹŃ")}), MaterialFault::kNone, 0},
      {"Polish letters in UTF-8", false, File({"zażółć", "gęślą", "jaźń"}), MaterialFault::kForbiddenCharacter, 1},
      {"paragraphs", true, ParagraphFile({{10}, {20, 30}}), MaterialFault::kNone, 0},
      {"no end line", true, File({"ala", "ma", "kota"}), MaterialFault::kNoParagraphEnd, 0},
      {"no end line before too few", true, File({"ala"}), MaterialFault::kNoParagraphEnd, 0},
      {"end line first", true, File({"*****", "ala", "*****"}), MaterialFault::kEmptyParagraph, 1},
      {"two end lines", true, File({"ala", "*****", "*****"}), MaterialFault::kEmptyParagraph, 3},
      {"end line with a tail", true, File({"ala", "****** koniec", "kot", "*****x"}), MaterialFault::kNone, 0},
      {"four asterisks end nothing", true, File({"ala", "****", "kot"}), MaterialFault::kNoParagraphEnd, 0},
      {"ten lines", true, ParagraphFile({{5}, {5}, {5}, std::vector<int>(10, 5)}), MaterialFault::kNone, 0},
      {"fourth paragraph of 11", true, ParagraphFile({{5}, {5}, {5}, std::vector<int>(11, 5)}),
       MaterialFault::kParagraphTooLong, 17},
      {"ten lines after the last end", true, ParagraphFile({{5}}, Lines(10, "ogon")), MaterialFault::kNone, 0},
      {"eleven lines after the last end", true, ParagraphFile({{5}}, Lines(11, "ogon")),
       MaterialFault::kParagraphTooLong, 13},
      {"long line before empty paragraph", true, File({"*****", line80, "*****"}), MaterialFault::kLineTooLong, 2},
      {"tab in a paragraph", true, File({"a\tb", "*****", "x"}), MaterialFault::kForbiddenCharacter, 1},
      {"tab after the last end", true, File({"ab", "*****", "x\ty"}), MaterialFault::kNone, 0},
      {"tab in an end line", true, File({"ab", "*****\t", "x"}), MaterialFault::kNone, 0},
      {"one paragraph is enough", true, File({"ab", "*****", "x"}), MaterialFault::kNone, 0},
  };
  for (const auto& c : cases) {
    const MaterialCheck check = CheckMaterialContent(c.content, c.paragraph_file);
    EXPECT_EQ(check.fault, c.fault) << c.what;
    EXPECT_EQ(check.line, c.line) << c.what;
  }
}

// A character that no key types is named by its line, its column and its code: a tab shows
// as blanks in an editor, a UTF-8 letter as two strange characters.
TEST(MaterialCheck, AForbiddenCharacterIsFoundByLineColumnAndCode) {
  const struct {
    bool paragraph_file;
    std::string content;
    // Both count from 1, and the column counts bytes: in the UTF-8 row z and a are 1 and 2, so the
    // first byte of ż is 3.
    std::size_t line, column;
    int code;
  } cases[] = {
      {false, File({"ala", "ma\tkota", "psa"}), 2, 3, 9},
      {false, File({"ala", "ma", "c:\\"}), 3, 3, 92},
      {false, File({"Ala ma kota", "ala ma psa", "\tpies"}), 3, 1, 9},
      {false, File({"ala", "ma", "kota~"}), 3, 5, 126},
      {false, File({"zażółć", "gęślą", "jaźń"}), 1, 3, 0xC5},  // the first byte of ż in UTF-8
      {true, File({"ab", "cd|e", "*****", "x"}), 2, 3, 124},
  };
  for (const auto& c : cases) {
    const MaterialCheck check = CheckMaterialContent(c.content, c.paragraph_file);
    EXPECT_EQ(check.fault, MaterialFault::kForbiddenCharacter) << c.content;
    EXPECT_EQ(check.line, c.line) << c.content;
    EXPECT_EQ(check.column, c.column) << c.content;
    EXPECT_EQ(check.code, c.code) << c.content;
  }
}

// The line number reaches the text for a forbidden character alone. The rows for a long line, an
// empty paragraph and a long paragraph carry one as well, but their messages leave it out.
TEST(MaterialCheck, MessagesNameTheFileAndTheRule) {
  const struct {
    const char* file;
    MaterialCheck check;
    const char* message;
  } cases[] = {
      {"TAST.L33", {MaterialFault::kMissing, 0}, "Nie moge znalesc pliku TAST.L33..."},
      {"TAST.L35", {MaterialFault::kNoParagraphEnd, 0},
       "Blad w pliku TAST.L35 - brak konca akapitu (linii z gwiazdkami *****)."},
      {"TAST.L32", {MaterialFault::kTooFewLines, 0}, "Blad w pliku TAST.L32 - za malo linii (3 to minimum)."},
      {"TAST.L34", {MaterialFault::kLineTooLong, 1},
       "Blad w pliku TAST.L34 - przekroczona dopuszczalna dlugosc linii (79 znakow)."},
      {"TAST.L35", {MaterialFault::kEmptyParagraph, 1}, "Blad w pliku TAST.L35 - pusty akapit."},
      {"TAST.L35", {MaterialFault::kParagraphTooLong, 17},
       "Blad w pliku TAST.L35 - przekroczona dopuszczalna dlugosc akapitu (10 linii)."},
      {"TAST.L32", {MaterialFault::kTooFewDifferentLines, 0},
       "Blad w pliku TAST.L32 - za malo roznych niepustych linii (3 to minimum)."},
      {"TAST.L34", {MaterialFault::kForbiddenCharacter, 4, 17, 9},
       "Blad w pliku TAST.L34 - niedozwolony znak w linii 4, kolumna 17 (kod 9)."},
      {"TAST.L34", {MaterialFault::kNone, 0}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaterialFaultMessage(c.file, c.check), c.message);
}

// The pick operations on files of a temporary program directory.
class MaterialPick : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Set after the base class's set-up, so that it replaces whatever that leaves there. The picks
    // get bare names such as TAST.L32 and find the files through this path.
    run_.State().programDirectory = dir_.Path().string() + "/";
  }
  testing::TempDir dir_;
};

// Three lines allow 3! = 6 orders, and sixty seeds give each ample chance. Fixed seeds make the
// outcome repeatable.
TEST_F(MaterialPick, ThreeDifferentLinesAreAllDrawnInSomeOrder) {
  dir_.Write("TAST.L32", File({"ala ma", "kota", "i psa"}));
  std::set<std::string> orders;
  for (unsigned seed = 0; seed < 60; ++seed) {
    randomGenerator.seed(seed);
    const MaterialLines picked = PickMaterialLines("TAST.L32");
    Lines drawn = SplitMaterialLines(picked.text);
    orders.insert(picked.text);
    ASSERT_EQ(picked.text.back(), '\r');
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (Lines{"ala ma", "i psa", "kota"}));
    // The three lengths and one CR for each line make 18. The text has no LF, or its size could
    // not equal this count.
    EXPECT_EQ(picked.characterCount, 6 + 4 + 5 + 3);
    EXPECT_EQ(picked.characterCount, static_cast<int>(picked.text.size()));
  }
  EXPECT_EQ(orders.size(), 6u);  // every order comes up
}

// Each file holds exactly three lines fit to be drawn, so a draw must bring all three: a repeated
// line would leave the set with two members. A line of blanks is not empty, and case makes lines
// different.
TEST_F(MaterialPick, NeverDrawsALineTwiceNorAnEmptyLine) {
  const struct {
    Lines file;
    std::set<std::string> drawable;
  } cases[] = {
      {{"kot", "kot", "pies", "mysz"}, {"kot", "pies", "mysz"}},
      {{"", "kot", "", "   ", "", "mysz", ""}, {"kot", "   ", "mysz"}},
      {{"Kot", "kot", "KOT"}, {"Kot", "kot", "KOT"}},
  };
  for (const auto& c : cases) {
    dir_.Write("TAST.L33", File(c.file));
    for (unsigned seed = 0; seed < 40; ++seed) {
      randomGenerator.seed(seed);
      const Lines drawn = SplitMaterialLines(PickMaterialLines("TAST.L33").text);
      EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()), c.drawable) << c.file.size() << " lines";
    }
  }
}

// The second pick goes on from where the first left the generator, and the old seed brings both
// back in the same order.
TEST_F(MaterialPick, TheSameSeedGivesTheSameLinesAndEveryLineComesUp) {
  Lines file;
  for (int i = 0; i < 40; ++i) file.push_back("wiersz " + std::to_string(i));
  dir_.Write("TAST.L34", File(file));
  randomGenerator.seed(1234);
  const std::string first = PickMaterialLines("TAST.L34").text;
  const std::string second = PickMaterialLines("TAST.L34").text;
  randomGenerator.seed(1234);
  EXPECT_EQ(PickMaterialLines("TAST.L34").text, first);
  EXPECT_EQ(PickMaterialLines("TAST.L34").text, second);
  EXPECT_NE(first, second);

  std::map<std::string, int> seen;
  // 400 rounds of three are 1200 draws over 40 lines; the limit of 10 lies far enough below the
  // mean to allow for chance.
  for (int round = 0; round < 400; ++round)
    for (const std::string& line : SplitMaterialLines(PickMaterialLines("TAST.L34").text)) ++seen[line];
  EXPECT_EQ(seen.size(), file.size());
  for (const auto& [line, times] : seen) EXPECT_GT(times, 10) << line;  // 30 on average
}

// An Enter counts as one character: 12 + 1 = 13, and 20 + 1 + 30 + 1 = 52. Numbers start at 0. Six
// asterisks with a tail end a paragraph too, so ogon after them belongs to none and is not drawn.
TEST_F(MaterialPick, ParagraphCountsEveryLineAndItsEnter) {
  dir_.Write("TAST.L35", File({std::string(12, 'a'), "*****", std::string(20, 'b'), std::string(30, 'c'),
                               "****** i tak dalej", "ogon"}));
  std::map<int, int> counts;
  for (unsigned seed = 0; seed < 30; ++seed) {
    randomGenerator.seed(seed);
    const MaterialParagraph picked = PickMaterialParagraph();
    counts[picked.number] = picked.characterCount;
  }
  EXPECT_EQ(counts, (std::map<int, int>{{0, 13}, {1, 52}}));
  EXPECT_EQ(ReadMaterialParagraph(0), (Lines{std::string(12, 'a')}));
  EXPECT_EQ(ReadMaterialParagraph(1), (Lines{std::string(20, 'b'), std::string(30, 'c')}));
  EXPECT_EQ(ReadMaterialParagraph(2), Lines{});  // the lines after the last end line
}

TEST_F(MaterialPick, OnlyTheFirst256ParagraphsCanBeDrawn) {
  std::vector<std::vector<int>> paragraphs;
  // The length 1 + i % 70 stays within 79 and hints at the paragraph it came from.
  for (int i = 0; i < 300; ++i) paragraphs.push_back({1 + i % 70});
  dir_.Write("TAST.L35", ParagraphFile(paragraphs));
  randomGenerator.seed(7);
  std::set<int> drawn;
  for (int round = 0; round < 3000; ++round) {
    const MaterialParagraph picked = PickMaterialParagraph();
    // Number and count must fit each other after the cut to 8 bits: a draw of 299 comes back as 43
    // and must count 45, where paragraph 299 itself would give 299 % 70 + 2 = 21.
    ASSERT_EQ(picked.characterCount, 2 + picked.number % 70) << int(picked.number);
    drawn.insert(picked.number);
  }
  // The draw is below 300 and keeps its low 8 bits: 256..299 come back as 0..43.
  EXPECT_EQ(drawn.size(), 256u);
  EXPECT_EQ(ReadMaterialParagraph(255), Lines{std::string(1 + 255 % 70, 'a')});
}

// A file broken after start-up, or gone, ends the program as at start-up: a failure, with
// exit code 1 (a run-time error keeps its DOS number).
TEST_F(MaterialPick, ABrokenOrMissingFileStopsTheProgram) {
  // Content that breaks a rule stops with its own message and code 1; a file that is not there
  // gives the DOS number for file not found, 2, in both message and code.
  const struct {
    const char* file;
    std::string content;  // empty: no file
    int exit_code;
    const char* message;
  } cases[] = {
      {"TAST.L32", File({"kot", "pies"}), 1, "Blad w pliku TAST.L32 - za malo linii (3 to minimum)."},
      {"TAST.L33", File({"kot", "kot", "kot", ""}), 1,
       "Blad w pliku TAST.L33 - za malo roznych niepustych linii (3 to minimum)."},
      {"TAST.L34", File({"kot", "pies", "ma~ksymalnie"}), 1, "Blad w pliku TAST.L34 - niedozwolony znak w linii 3, kolumna 3 (kod 126)."},
      {"TAST.L35", File({"ala", "ma", "kota"}), 1,
       "Blad w pliku TAST.L35 - brak konca akapitu (linii z gwiazdkami *****)."},
      {"TAST.L34", "", 2, "Runtime error 2"},
      {"TAST.L35", "", 2, "Runtime error 2"},
  };
  for (const auto& c : cases) {
    // Names are used more than once, so the file of an earlier row goes first; the last two rows
    // would otherwise find theirs still there. Removing a missing file is no error.
    std::filesystem::remove(dir_.File(c.file));
    if (!c.content.empty()) dir_.Write(c.file, c.content);
    machine_.Screen().Clear();
    try {
      if (std::string_view(c.file) == kParagraphFileName)
        PickMaterialParagraph();
      else
        PickMaterialLines(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const pc::ProgramExit& exit) {
      EXPECT_EQ(exit.code, c.exit_code) << c.message;
    }
    // The message is reported as a failure the user must see (the window stays).
    EXPECT_EQ(machine_.FailureMessage(), c.message);
    // Only as many characters as the message has, so what fills the rest of the row does not
    // matter.
    EXPECT_EQ(testing::Row(machine_.ScreenText(), 1).substr(0, std::string_view(c.message).size()), c.message);
  }
}

TEST_F(MaterialPick, AFileThatCannotBeReadEndsInTheRunTimeErrorStop) {
  // A directory of that name exists but cannot be read as a file, so the answer is 5 and not the 2
  // of a missing file.
  std::filesystem::create_directory(dir_.File("TAST.L32"));
  try {
    PickMaterialLines("TAST.L32");
    ADD_FAILURE() << "a directory was read as a lesson file";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 5);  // access denied, as DOS answers for a directory
    EXPECT_EQ(testing::Row(machine_.ScreenText(), 1).substr(0, 15), "Runtime error 5");
  }
}

}  // namespace
}  // namespace tasto
