/*
 * Checks how preference text of "key = value" lines is read, how one key is rewritten in it, and
 * how the enum values map to their names. The tests work on strings in memory, so no machine or
 * folder is set up. ParsePreferences returns the values and reports bad lines through the vector
 * passed to it, while WithKeyValue returns new text, which is parsed again to show that the two
 * agree.
 */
#include "config/host_preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tasto {
namespace {

using Kind = PreferenceProblem::Kind;

TEST(HostPreferences, ReadsKeysValuesCommentsAndBlanks) {
  struct Case {
    std::string text;
    PolishLetterAlt polish;
    IntroChoice intro;
  };
  // The empty text pins the defaults that the later rows fall back on. The third row mixes a CRLF,
  // tabs around '=' and a last line without a line end, none of which may reach the value.
  const Case cases[] = {
      {"", PolishLetterAlt::kOtherHand, IntroChoice::kAlways},
      {"polish_letters = right-alt\nintro = first\n", PolishLetterAlt::kRightAlt, IntroChoice::kFirst},
      {"  polish_letters=right-alt  \r\n\tintro\t=\tnever", PolishLetterAlt::kRightAlt, IntroChoice::kNever},
      {"\xEF\xBB\xBFintro = never\n", PolishLetterAlt::kOtherHand, IntroChoice::kNever},
      {"# intro = never\n   # polish_letters = right-alt\n\n", PolishLetterAlt::kOtherHand,
       IntroChoice::kAlways},
      // The last line of a key wins, as in every such file.
      {"intro = never\nintro = first\n", PolishLetterAlt::kOtherHand, IntroChoice::kFirst},
  };
  for (const Case& c : cases) {
    std::vector<PreferenceProblem> problems;
    const HostPreferences read = ParsePreferences(c.text, problems);
    EXPECT_EQ(read.polishLetters, c.polish) << c.text;
    EXPECT_EQ(read.intro, c.intro) << c.text;
    EXPECT_TRUE(problems.empty()) << c.text;
  }
}

// A broken line is named by its number and ignored, the lines around it still count; an
// unknown key is no problem.
TEST(HostPreferences, NamesEachBrokenLineAndKeepsTheRest) {
  const std::string text =
      "intro = never\n"             // 1
      "polish letters right-alt\n"  // 2: no '='
      "= right-alt\n"               // 3: no key
      "polish_letters = AltGr\n"    // 4: a value the key does not take
      "colour = green\n"            // 5: unknown, kept
      "intro =\n"                   // 6: empty value
      "polish_letters = right-alt\n";
  std::vector<PreferenceProblem> problems;
  const HostPreferences read = ParsePreferences(text, problems);
  EXPECT_EQ(read.intro, IntroChoice::kNever);
  EXPECT_EQ(read.polishLetters, PolishLetterAlt::kRightAlt);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].line, 2);
  EXPECT_EQ(problems[0].kind, Kind::kNotKeyValue);
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_EQ(problems[1].kind, Kind::kNoKey);
  EXPECT_EQ(problems[2].line, 4);
  EXPECT_EQ(problems[2].kind, Kind::kBadValue);
  EXPECT_EQ(problems[2].key, "polish_letters");
  EXPECT_EQ(problems[2].value, "AltGr");
  EXPECT_EQ(problems[3].line, 6);
  EXPECT_EQ(problems[3].kind, Kind::kBadValue);
  // Bytes that are no text at all are broken lines too, never a stop.
  std::vector<PreferenceProblem> binary;
  // The length 8 is needed because the text starts with a NUL. Its first line has no '=', the
  // second reads as an unknown key, hence one problem.
  ParsePreferences(std::string("\0\x01\xff\n\xfe=\xfd\n", 8), binary);
  EXPECT_EQ(binary.size(), 1u);
}

TEST(HostPreferences, WritingAKeyKeepsEveryOtherLine) {
  struct Case {
    std::string before, after;
  };
  // An existing key is rewritten where it first stands and its later duplicate dropped; a missing
  // key goes at the end. In the CRLF row even the line that ended in a bare LF comes back with
  // CRLF.
  const Case cases[] = {
      {"", "intro = never\n"},
      {"# my settings\ncolour = green\n", "# my settings\ncolour = green\nintro = never\n"},
      {"# c\n  intro=first  \ncolour = green\nintro = always\n", "# c\nintro = never\ncolour = green\n"},
      {"# intro = always\nx = 1\r\n", "# intro = always\r\nx = 1\r\nintro = never\r\n"},
      {"\xEF\xBB\xBFintro = first", "\xEF\xBB\xBFintro = never\n"},
      {"broken line\nintro = first\n", "broken line\nintro = never\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithKeyValue(c.before, "intro", "never"), c.after) << c.before;
    std::vector<PreferenceProblem> problems;
    // The problems go unchecked here, as the last row keeps its broken line.
    EXPECT_EQ(ParsePreferences(WithKeyValue(c.before, "intro", "never"), problems).intro,
              IntroChoice::kNever);
  }
}

TEST(HostPreferences, NamesAndValuesGoBothWays) {
  // The values are listed by hand, so a new enumerator must be added here to be covered.
  for (const PolishLetterAlt value : {PolishLetterAlt::kOtherHand, PolishLetterAlt::kRightAlt})
    EXPECT_EQ(PolishLetterAltNamed(NameOf(value)), value);
  for (const IntroChoice value : {IntroChoice::kAlways, IntroChoice::kFirst, IntroChoice::kNever})
    EXPECT_EQ(IntroChoiceNamed(NameOf(value)), value);
  // Names match by exact case.
  EXPECT_FALSE(PolishLetterAltNamed("Right-Alt"));
  EXPECT_FALSE(IntroChoiceNamed(""));
  // The table's first value of each key is the default.
  EXPECT_EQ(kPreferenceKeys[0].values[0], NameOf(HostPreferences{}.polishLetters));
  EXPECT_EQ(kPreferenceKeys[1].values[0], NameOf(HostPreferences{}.intro));
}

}  // namespace
}  // namespace tasto
