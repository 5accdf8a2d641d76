#include "lessons/lesson_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "input/polish_font.h"
#include "lessons/run_lesson.h"
#include "screen/screen.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

TEST(LessonCatalogue, DrillSetLengths) {
  const int lengths[31] = {5,   22,  13,  15,  19,  21,  25,  27,  31,  33,  37,  39,  43,  45,  49,  51,
                           55,  67,  63,  67,  62,  106, 211, 211, 196, 255, 151, 184, 211, 187, 199};
  for (int n = 1; n <= 31; ++n) EXPECT_EQ(Lesson(n).drillCharacters.size(), lengths[n - 1]) << "lesson " << n;
  EXPECT_EQ(DrillCharactersFor(31, PolishMode::kPlainLetters).size(), 199u);
  EXPECT_EQ(DrillCharactersFor(31, PolishMode::kSoftwareFont).size(), 253u);
  EXPECT_EQ(DrillCharactersFor(31, PolishMode::kHerculesHardware).size(), 253u);
  EXPECT_EQ(DrillCharactersFor(30, PolishMode::kPlainLetters), Lesson(30).drillCharacters);
  for (int n = 32; n <= 35; ++n) EXPECT_TRUE(Lesson(n).drillCharacters.empty()) << n;
}

TEST(LessonCatalogue, ModesCountsAndSources) {
  for (int n = 1; n <= kLessonCount; ++n) {
    const LessonDefinition& lesson = Lesson(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(lesson.topic.substr(0, 7), "Temat: ");
    const ExerciseMode mode = n <= 21 ? ExerciseMode::KeyboardOnly
                              : n <= 30 ? ExerciseMode::TextWithHints
                              : n <= 34 ? ExerciseMode::TextWithoutHints
                                        : ExerciseMode::LongText;
    EXPECT_EQ(lesson.mode, mode);
    const int count = n == 1 ? 20 : n == 2 ? 25 : n <= 13 ? 30 : n == 14 ? 35 : n <= 31 ? 40 : 0;
    EXPECT_EQ(lesson.characterCount, count);
    const LessonText text = n <= 30 ? LessonText::kDrill
                            : n == 31 ? LessonText::kTwoLineDrill
                            : n <= 34 ? LessonText::kMaterialLines
                                      : LessonText::kParagraph;
    EXPECT_EQ(lesson.text, text);
  }
  EXPECT_EQ(Lesson(32).materialFile, "TAST.L32");
  EXPECT_EQ(Lesson(33).materialFile, "TAST.L33");
  EXPECT_EQ(Lesson(34).materialFile, "TAST.L34");
}

TEST(LessonCatalogue, EnterAndBackspaceStandInTheirLessons) {
  for (int n = 1; n <= 31; ++n) {
    const std::string& set = Lesson(n).drillCharacters;
    EXPECT_EQ(set.find('\r') != std::string::npos, n >= 14 && n <= 30) << n;
    EXPECT_EQ(set.find('\b') != std::string::npos, n >= 21 && n <= 30) << n;
    EXPECT_NE(std::count_if(set.begin(), set.end(), [&](char c) { return c != set[0]; }), 0) << n;
  }
  // The Polish sets hold Mazovia codes: ą is 134, Ą is 143.
  EXPECT_NE(Lesson(28).drillCharacters.find('\x86'), std::string::npos);
  EXPECT_NE(Lesson(29).drillCharacters.find('\x8F'), std::string::npos);
  EXPECT_EQ(DrillCharactersFor(31, PolishMode::kPlainLetters).find('\x86'), std::string::npos);
  EXPECT_NE(DrillCharactersFor(31, PolishMode::kSoftwareFont).find('\x86'), std::string::npos);
}

TEST(LessonCatalogue, GivenExplanationsAsStored) {
  EXPECT_EQ(Lesson(1).explanation[0].size(), 237u);
  EXPECT_EQ(Lesson(1).explanation[2].substr(0, 12), "odpowiednich");
  EXPECT_EQ(Lesson(28).explanation[0].substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(Lesson(28).explanation[2], "   ć  »Alt« + »C«,               ń  »Alt« + »N«,               ź  »Alt« + »X«,     ę  »Alt« + »E«,               ó  »Alt« + »O«,               ż  »Alt« + »Z«."_mz);
}

// Wording rules of the explanations, read as one text with the rows' padding taken out: "niż"
// compares with "innej", never with "drugiej" ("the other hand than" is no Polish); a
// participle clause ("trzymając go") is set off by commas on both sides; a finger goes back
// to its key of the home row, not to "its place", which reads as the key's.
// The explanation of a lesson as one UTF-8 text, every run of blanks made one blank.
std::string Prose(int lesson) {
  std::string all;
  for (std::string_view text : Lesson(lesson).explanation) all += text;
  std::string prose;
  for (char c : text::MazoviaToUtf8(all))
    if (c != ' ' || prose.empty() || prose.back() != ' ') prose += c;
  return prose;
}

TEST(LessonCatalogue, ExplanationsKeepTheirWordingRules) {
  for (int n = 1; n <= kLessonCount; ++n) {
    SCOPED_TRACE(n);
    const std::string prose = Prose(n);
    EXPECT_EQ(prose.find("drugiej ręki niż"), std::string::npos) << prose;
    EXPECT_EQ(prose.find("na jego miejsce"), std::string::npos) << prose;
    for (std::size_t at = prose.find("trzymając"); at != std::string::npos; at = prose.find("trzymając", at + 1)) {
      EXPECT_EQ(prose.substr(at - 2, 2), ", ") << prose;
      const std::size_t end = prose.find_first_of(",.", at);
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(prose[end], ',') << prose;
    }
  }
  // The lessons that use the rules.
  EXPECT_NE(Prose(23).find("i, trzymając go, naciśnij"), std::string::npos);
  EXPECT_NE(Prose(26).find("palcem innej ręki niż ta"), std::string::npos);
}

// Every page as the lesson writes it: three texts from column 4 of row 16, wrapping at
// column 80, must end by row 24 (the cursor may stop at column 1 of row 25, no further).
class ExplanationLayout : public testing::ProgramFixture {};

TEST_F(ExplanationLayout, EveryExplanationFitsRows16To24) {
  for (int n = 1; n <= kLessonCount; ++n) {
    SCOPED_TRACE(n);
    const LessonDefinition& lesson = Lesson(n);
    ClearScreen();
    ShowLessonPage(n);
    std::string all;
    for (std::string_view text : lesson.explanation) {
      EXPECT_LE(text.size(), 255u);
      all += text;
    }
    const pc::TextScreen& screen = machine_.Screen();
    EXPECT_TRUE(screen.Row() < 25 || (screen.Row() == 25 && screen.Column() == 1));
    EXPECT_EQ(testing::Row(machine_.ScreenText(), 1), std::string(80, ' ')) << "the screen scrolled";
    EXPECT_LE(all.size(), 77u + 8 * 80);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\xAF'), std::count(all.begin(), all.end(), '\xAE'))
        << "key names are enclosed between » and «";
  }
}

// Every lesson page as the lesson shows it with the Polish font, for reading by eye and for
// the spelling check of the texts (tests/lessons/check_lesson_spelling.sh).
TEST_F(ExplanationLayout, AllLessonPages) {
  settings.polishMode = PolishMode::kSoftwareFont;
  LoadPolishFont();
  std::string pages;
  for (int n = 1; n <= kLessonCount; ++n) {
    ClearScreen();
    ShowLessonPage(n);
    const std::string screen = machine_.ScreenText();
    for (int row = 14; row <= 24; ++row) pages += testing::Row(screen, row) + "\n";
  }
  EXPECT_TRUE(testing::MatchesGolden("lesson_pages.txt", pages));
}

}  // namespace
}  // namespace tasto
