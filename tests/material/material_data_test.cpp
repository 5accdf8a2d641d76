// The lesson material as the build leaves it beside the programs.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "material/lesson_files.h"
#include "material/text_convert.h"
#include "run/run_state.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using Lines = std::vector<std::string>;

// Opened as binary, so that CR LF and bytes above 127 arrive as they are stored. A file that
// cannot be opened is recorded as a failure, but the test goes on with an empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Built(const std::string& name) { return ReadWhole(std::string(TASTO_BUILD_DIR) + "/" + name); }

// Polish letters lie above 127 in Mazovia, so the byte is made unsigned before it is compared with
// their codes; a plain char may be negative there.
bool IsLetter(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::ranges::any_of(text::kMazoviaPolish, [&](const text::PolishLetter& p) { return p.code == code; });
}

// The byte goes to Unicode first, so that one list of capitals serves both the plain and the
// Polish letters.
bool IsCapital(char c) {
  const char16_t letter = text::MazoviaToUnicode(static_cast<std::uint8_t>(c));
  return IsLetter(c) && std::u16string_view(u"ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ").find(letter) != std::u16string_view::npos;
}

// The words of a line, as runs of letters.
Lines Words(const std::string& line) {
  // The last word is the one being filled, so the list starts with an empty one. A non-letter
  // opens a new word only if the last has letters: in "Ala, ma" the comma opens one and the blank
  // adds nothing. A line without letters gives an empty list.
  Lines words(1);
  for (char c : line) {
    if (IsLetter(c)) words.back() += c;
    else if (!words.back().empty()) words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string Utf8(const std::string& mazovia) { return text::MazoviaToUtf8(mazovia); }

// Every line: CR LF after it, no blank at either end, and no two alike.
void ExpectTidyLines(const std::string& name, const std::string& content, const Lines& lines) {
  EXPECT_TRUE(content.ends_with("\r\n")) << name;
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < content.size(); ++i)
    if (content[i] == '\n') {
      EXPECT_TRUE(i > 0 && content[i - 1] == '\r') << name << ": a lone LF";
      ++line_ends;
    }
  // A lone CR splits a line without adding an LF: "a\rb\r\n" is two lines with one LF.
  EXPECT_EQ(line_ends, lines.size()) << name << ": a lone CR";
  std::set<std::string> seen;
  for (const std::string& line : lines) {
    // End lines repeat by nature and would fail the check for twins.
    if (IsParagraphEnd(line)) continue;
    EXPECT_FALSE(line.empty()) << name;
    // Tests for empty again because EXPECT does not stop the loop, and front and back need at
    // least one character.
    EXPECT_TRUE(!line.empty() && line.front() != ' ' && line.back() != ' ') << name << ": '" << Utf8(line) << "'";
    EXPECT_TRUE(seen.insert(line).second) << name << ": twice '" << Utf8(line) << "'";
  }
}

TEST(MaterialData, LineFilesHoldTheirKindOfMaterial) {
  const struct {
    const char* name;
    // In bytes, which are characters in Mazovia. A max_word of 99 is above the longest line
    // allowed, so it sets no limit.
    std::size_t min_length, min_word, max_word;
  } files[] = {
      {"TAST.L32", 50, 2, 5},    // rows of short words
      {"TAST.L33", 50, 8, 99},   // rows of long words
      {"TAST.L34", 40, 1, 99},   // sentences
  };
  for (const auto& f : files) {
    const std::string content = Built(f.name);
    const Lines lines = SplitMaterialLines(content);
    EXPECT_EQ(CheckMaterialContent(content, false).fault, MaterialFault::kNone) << f.name;
    EXPECT_GE(lines.size(), 60u) << f.name;
    ExpectTidyLines(f.name, content, lines);
    for (const std::string& line : lines) {
      EXPECT_GE(line.size(), f.min_length) << f.name << ": " << Utf8(line);
      EXPECT_LE(line.size(), kMaxMaterialLineLength) << f.name << ": " << Utf8(line);
      for (const std::string& word : Words(line))
        EXPECT_TRUE(word.size() >= f.min_word && word.size() <= f.max_word)
            << f.name << ": '" << Utf8(word) << "' in " << Utf8(line);
    }
  }
  // A sentence begins with a capital and ends with its stop.
  for (const std::string& line : SplitMaterialLines(Built("TAST.L34"))) {
    const std::string utf8 = Utf8(line);
    EXPECT_NE(std::string(".!?").find(line.back()), std::string::npos) << utf8;
    EXPECT_TRUE(IsCapital(line.front())) << utf8;
  }
}

TEST(MaterialData, ParagraphFileHoldsWholeParagraphs) {
  const std::string content = Built("TAST.L35");
  const Lines lines = SplitMaterialLines(content);
  EXPECT_EQ(CheckMaterialContent(content, true).fault, MaterialFault::kNone);
  ExpectTidyLines("TAST.L35", content, lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "*****");  // nothing after the last paragraph
  // One count is open from the start and each end line opens the next. Paragraphs of 4 and 5 lines
  // leave {4, 5, 0}, and the pop below takes off the 0 that the final end line opened.
  std::vector<std::size_t> sizes{0};
  for (const std::string& line : lines) {
    if (IsParagraphEnd(line)) {
      EXPECT_EQ(line, "*****");
      sizes.push_back(0);
    } else {
      ++sizes.back();
    }
  }
  sizes.pop_back();
  EXPECT_GE(sizes.size(), 20u);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    EXPECT_TRUE(sizes[i] >= 4 && sizes[i] <= 10) << "paragraph " << i << " has " << sizes[i] << " lines";
  // The paragraphs are filled lines of running text, not hand-broken short lines: each line
  // with the next line's first word would pass 64 characters.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // A paragraph's last line may be short, so it is not measured against what follows the end
    // line.
    if (IsParagraphEnd(lines[i]) || IsParagraphEnd(lines[i + 1])) continue;
    // Without a blank, find returns npos and the whole line is the word.
    const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
    // The 1 is the blank between: 60 characters and a word of 4 give 65 and pass, a word of 3
    // would still have fitted.
    EXPECT_GT(lines[i].size() + 1 + next_word.size(), 64u) << Utf8(lines[i]);
  }
}

TEST(MaterialData, TheMaterialUsesEveryPolishLetter) {
  std::string all;
  for (const char* name : {"TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"}) {
    const std::string content = Built(name);
    std::size_t polish = 0;
    for (char c : content) polish += static_cast<std::uint8_t>(c) >= 128;
    // Whole-number form of polish / size > 1 / 40, with CR and LF counted in the size: 10000 bytes
    // need at least 251.
    EXPECT_GT(polish * 40, content.size()) << name << ": few Polish letters";  // over 2.5 %
    all += content;
  }
  for (const text::PolishLetter& p : text::kMazoviaPolish)
    EXPECT_NE(all.find(static_cast<char>(p.code)), std::string::npos) << static_cast<int>(p.code);
}

// The built files are the sources in data/, converted; and they convert back.
TEST(MaterialData, EveryFileRoundTripsThroughTheConverter) {
  for (const char* name : {"TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"}) {
    const std::string built = Built(name);
    const std::string source = ReadWhole(std::string(TASTO_MATERIAL_SOURCE_DIR) + "/" + name + ".txt");
    const MaterialConversion utf8 = MaterialToUtf8(built);
    ASSERT_TRUE(utf8.ok) << name << ":" << utf8.line << ":" << utf8.column << ": " << utf8.problem;
    // Byte for byte, so the source itself has to use LF alone and no BOM, though the way back
    // would accept other forms.
    EXPECT_EQ(utf8.output, source) << name;
    const MaterialConversion back = MaterialFromUtf8(utf8.output);
    ASSERT_TRUE(back.ok) << name << ":" << back.line << ":" << back.column << ": " << back.problem;
    EXPECT_EQ(back.output, built) << name;
  }
}

// A program directory set up the way the scenario tests do it gets the real material.
class InstalledMaterial : public testing::ProgramFixture {};

TEST_F(InstalledMaterial, PicksComeFromTheInstalledFiles) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  run_.State().programDirectory = dir.Path().string() + "/";
  randomGenerator.seed(35);
  for (const char* name : {"TAST.L32", "TAST.L33", "TAST.L34"}) {
    const Lines file = SplitMaterialLines(dir.Read(name));
    const MaterialLines picked = PickMaterialLines(name);
    const Lines drawn = SplitMaterialLines(picked.text);
    ASSERT_EQ(drawn.size(), 3u) << name;
    for (const std::string& line : drawn)
      EXPECT_NE(std::find(file.begin(), file.end(), line), file.end()) << name << ": " << Utf8(line);
    // Three lines of at most 79 characters, each with its Enter: 3 * 80 = 240.
    EXPECT_LE(picked.characterCount, 240);
  }
  const MaterialParagraph paragraph = PickMaterialParagraph();
  // The number from the pick is the one link to the lines; counting them again, with one Enter
  // each, checks that both calls mean the same paragraph.
  const Lines lines = ReadMaterialParagraph(paragraph.number);
  ASSERT_FALSE(lines.empty());
  int count = 0;
  for (const std::string& line : lines) count += static_cast<int>(line.size()) + 1;
  EXPECT_EQ(paragraph.characterCount, count);
}

}  // namespace
}  // namespace tasto
