/*
 * Checks the figures worked out after a typing run and the page that shows them. Two clock
 * readings give a duration in hundredths of a second, the duration and the character count give a
 * speed, the errors and the character count give a precision, and errors with speed pick a row
 * holding grade and comment. The early tables pin these steps one by one, mostly at their limits;
 * later cases send whole runs through WorkOutResult. The page tests pass such a result to
 * ShowResultPage on a scripted machine, where the key must be queued before the call.
 */
#include "lessons/results.h"

#include <gtest/gtest.h>

#include "run/settings.h"
#include "screen/screen.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

// Rows sit on both sides of the speed limits. Without errors the grade changes after 10, 15, 20,
// 25 and 30 WPM. One error caps it at "dostateczna", reached from 16 WPM, though the comment still
// changes with speed. From two errors on, 11 WPM or more gives "mierna" and anything slower
// "niedostateczna".
TEST(Grade, TableOfCases) {
  struct Case {
    int errors, speed;
    std::string_view grade;
    std::string_view comment_start;
  };
  const Case cases[] = {
      {0, 0, "niedostateczna"_mz, "Strasznie"},
      {0, 10, "niedostateczna"_mz, "Strasznie"},
      {0, 11, "mierna"_mz, "Nieźle. Co prawda"_mz},
      {0, 15, "mierna"_mz, "Nieźle. Co prawda"_mz},
      {0, 16, "dostateczna"_mz, "Ani jednego"},
      {0, 21, "dobra"_mz, "Tylko pogratulować"_mz},
      {0, 25, "dobra"_mz, "Tylko pogratulować"_mz},
      {0, 26, "bardzo dobra"_mz, "Doskonale!"},
      {0, 30, "bardzo dobra"_mz, "Doskonale!"},
      {0, 31, "celująca"_mz, "Jesteś"_mz},
      {0, 255, "celująca"_mz, "Jesteś"_mz},
      {1, 0, "mierna"_mz, "Tylko jeden błąd"_mz},
      {1, 15, "mierna"_mz, "Tylko jeden błąd"_mz},
      {1, 16, "dostateczna"_mz, "Nieźle, ale postaraj się w ogóle nie popełniać błędów."_mz},
      {1, 21, "dostateczna"_mz, "Postaraj się, aby"_mz},
      {1, 26, "dostateczna"_mz, "Co z tego, że piszesz dosyć szybko? Postaraj się nie robić błędów."_mz},
      {1, 255, "dostateczna"_mz, "Co z tego"},
      {2, 10, "niedostateczna"_mz, "Przede wszystkim"},
      {2, 11, "mierna"_mz, "Przede wszystkim"},
      {2, 200, "mierna"_mz, "Przede wszystkim"},
      {65535, 0, "niedostateczna"_mz, "Przede wszystkim"},
      {65535, 255, "mierna"_mz, "Przede wszystkim"},
  };
  for (const Case& c : cases) {
    // The casts lose nothing: the table's largest values, 65535 errors and 255 WPM, are the tops
    // of the two parameter types.
    const GradeRow& row = GradeFor(static_cast<std::uint16_t>(c.errors), static_cast<std::uint8_t>(c.speed));
    SCOPED_TRACE(std::to_string(c.errors) + " errors, " + std::to_string(c.speed) + " WPM");
    EXPECT_EQ(row.grade, c.grade);
    EXPECT_EQ(row.comment.substr(0, c.comment_start.size()), c.comment_start);
  }
}

// The expected values follow a whole-number price per error: 100 / characters, rounded with halves
// up, times the errors, taken from 100 and held at 0. For 40 characters the price is 2.5, so 3:
// one error leaves 97, 33 leave 1 and 34 leave 0. For 201 characters the price rounds to 0, so 200
// errors still give 100, and 201 give 0 because errors have reached the character count.
TEST(Precision, TableOfCases) {
  struct Case {
    int errors, characters, precision;
  };
  const Case cases[] = {
      {0, 40, 100}, {1, 40, 97}, {33, 40, 1}, {34, 40, 0}, {39, 40, 0}, {40, 40, 0}, {41, 40, 0},
      {1, 20, 95},  {1, 30, 97}, {1, 25, 96}, {1, 35, 97}, {3, 200, 97}, {199, 200, 0},
      {5, 201, 100}, {200, 201, 100}, {201, 201, 0},
      {0, 0, 0},  // no characters: errors >= characters, and nothing is divided by zero
      {0, 1, 100}, {1, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Precision(static_cast<std::uint16_t>(c.errors), static_cast<std::uint16_t>(c.characters)), c.precision)
        << c.errors << " errors in " << c.characters;
}

// Five characters make a word, so the speed is characters * 1200 / hundredths, rounded to the
// nearest whole: 40 in 6000 is 8, and 240 in 360000 is 0.8, so 1. Zero characters give 0 even when
// the time is zero too.
TEST(Speed, TableOfCases) {
  struct Case {
    int characters, hundredths, speed;
  };
  const Case cases[] = {
      {40, 6000, 8},   {40, 3000, 16},  {20, 6000, 4},  {25, 6000, 5},   {45, 12000, 5},  // 4.5 rounds up
      {40, 6001, 8},   {40, 5999, 8},   {40, 10667, 4},  // 4.49996
      {40, 188, 255},  {40, 60, 255},   // above 255 keeps 255
      {40, 0, 255},    // a run shorter than a clock tick: no division by zero
      {0, 0, 0},       {0, 6000, 0},
      {240, 360000, 1}, {240, 1200000, 0},
      {250, 1, 255},   {65535, 8640000, 9},  // the longest run: a whole day, 9.1
  };
  for (const Case& c : cases)
    EXPECT_EQ(Speed(static_cast<std::uint16_t>(c.characters), static_cast<std::uint32_t>(c.hundredths)), c.speed)
        << c.characters << " characters in " << c.hundredths << " hundredths";
}

TEST(Timing, ClockReadingsAndMidnight) {
  EXPECT_EQ(ClockReading({0, 0, 0, 0}), 0u);
  EXPECT_EQ(ClockReading({12, 30, 30, 50}), ((12u * 60 + 30) * 60 + 30) * 100 + 50);
  EXPECT_EQ(ClockReading({23, 59, 59, 99}), 8639999u);
  EXPECT_EQ(RunHundredths(60000, 69000), 9000u);
  // Equal readings mean a run of no length, not one of a whole day.
  EXPECT_EQ(RunHundredths(60000, 60000), 0u);
  // From 23:59:30 to 00:00:30 is one minute.
  EXPECT_EQ(RunHundredths(ClockReading({23, 59, 30, 0}), ClockReading({0, 0, 30, 0})), 6000u);
  // The end reading is smaller than the start, 1500 against 8638500; adding a day of 8640000 gives
  // 3000 hundredths, and 40 characters in 30 s make 16 WPM, the lowest speed for "dostateczna".
  const ExerciseResult across = WorkOutResult(40, 0, ClockReading({23, 59, 45, 0}), ClockReading({0, 0, 15, 0}));
  EXPECT_EQ(across.speed, 16);
  EXPECT_EQ(across.grade, "dostateczna"_mz);
  EXPECT_EQ(across.precision, 100);
}

// Runs whose speed is an exact half: the characters / 5 words over the time between two
// readings of the clock come out at n + 0.5, which rounds up however the readings fall in
// the day (183 characters in 72.00 s are 30.5 WPM, so 31 and "celująca").
TEST(Speed, ExactHalvesRoundUpAtEveryClockReading) {
  const std::pair<int, int> halves[] = {
      // characters, hundredths of a second: each (characters * 1200 / hundredths) is n + 0.5
      {183, 7200}, {61, 2400}, {45, 12000}, {1, 2400}, {3, 7200}, {7, 3360},
      {11, 1760}, {237, 7200}, {240, 12800}, {200, 19200}, {40, 6400},
  };
  for (const auto& [characters, hundredths] : halves) {
    // Doubling keeps the half in whole numbers: 183 * 2400 / 7200 is 61, so the speed is 30.5 and
    // 61 / 2 + 1 expects 31. The two assertions below guard the table: a new row that is no exact
    // half stops the test.
    const int twice = characters * 2400 / hundredths;  // twice the speed: odd
    ASSERT_EQ(characters * 2400 % hundredths, 0) << characters << " in " << hundredths;
    ASSERT_EQ(twice % 2, 1) << characters << " in " << hundredths;
    const int expected = twice / 2 + 1;
    // Start readings over the whole day, to the hundredth.
    for (int start = 0; start < 24 * 360000; start += 3607) {
      // Late starts run past midnight, so the end wraps to stay a valid time of day.
      const int end = (start + hundredths) % (24 * 360000);
      // Splits hundredths since midnight into hours, minutes, seconds and hundredths, the reverse
      // of ClockReading: 3607 becomes 0:00:36.07.
      const auto reading = [](int t) {
        return pc::TimeOfDay{t / 360000, t / 6000 % 60, t / 100 % 60, t % 100};
      };
      const ExerciseResult result =
          WorkOutResult(static_cast<std::uint16_t>(characters), 0, ClockReading(reading(start)),
                        ClockReading(reading(end)));
      ASSERT_EQ(result.speed, expected) << characters << " characters in " << hundredths
                                        << " hundredths from " << start;
    }
  }
  // The rounding decides the grade here: 30 WPM would still be "bardzo dobra".
  const ExerciseResult thirty_and_a_half =
      WorkOutResult(183, 0, ClockReading({10, 0, 0, 0}), ClockReading({10, 1, 12, 0}));
  EXPECT_EQ(thirty_and_a_half.speed, 31);
  EXPECT_EQ(thirty_and_a_half.grade, "celująca"_mz);
}

TEST(Results, FiguresOfARun) {
  const ExerciseResult r = WorkOutResult(40, 1, 600000, 606000);
  EXPECT_EQ(r.characters, 40);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.hundredths, 6000u);
  EXPECT_EQ(r.speed, 8);
  EXPECT_EQ(r.precision, 97);
  EXPECT_EQ(r.grade, "mierna"_mz);
}

class ResultPage : public testing::ProgramFixture {};

TEST_F(ResultPage, ShowsTheFiguresAndAsksToRepeat) {
  DrawFrame(true);
  machine_.Press("Space");
  // 40 characters in 20.87 s come to just under 23 WPM, which without errors falls in the "dobra"
  // band of 21 to 25. Space, like other keys than Esc, asks for the lesson again and returns true.
  EXPECT_TRUE(ShowResultPage(WorkOutResult(40, 0, 600000, 600000 + 2087)));
  EXPECT_TRUE(testing::MatchesGolden("result_page_dobra.txt", machine_.ScreenText()));
  const std::string screen = machine_.ScreenText();
  EXPECT_EQ(testing::Row(screen, 18).substr(27, 16), "ilosc znakow: 40");
  EXPECT_EQ(testing::Row(screen, 21).substr(31, 16), "predkosc: 23 WPM");
  // Row counts from 1 but substr from 0, so this is column 6 to column 80. The comment fills the
  // row, breaks inside a word with a hyphen and goes on at column 1 of the next row.
  EXPECT_EQ(testing::Row(screen, 23).substr(5), "Tylko pogratulowac! Jezeli to nie byl przypadek, to te lekcje masz zaliczo-");
  EXPECT_EQ(testing::Row(screen, 24).substr(0, 10), "na. Nie mn");
}

TEST_F(ResultPage, PolishLettersStayWithTheSoftwareFont) {
  settings.polishMode = PolishMode::kSoftwareFont;
  machine_.Press("a");
  EXPECT_TRUE(ShowResultPage(WorkOutResult(40, 1, 0, 3000)));
  // The cells hold the Mazovia codes themselves: ś is 158, ć 141.
  EXPECT_EQ(machine_.Screen().At(31, 18).ch, 158);
  EXPECT_EQ(machine_.Screen().At(32, 18).ch, 141);
}

TEST_F(ResultPage, EscLeavesAndPlainLettersConvert) {
  settings.polishMode = PolishMode::kPlainLetters;
  DrawFrame(true);
  machine_.Press("Esc");
  // Two errors in 20 characters cost 5 each, hence 90 %; at 4 WPM they give the lowest grade. Esc
  // makes the call return false, meaning no repeat.
  EXPECT_FALSE(ShowResultPage(WorkOutResult(20, 2, 0, 6000)));
  const std::string screen = machine_.ScreenText();
  EXPECT_EQ(testing::Row(screen, 19).substr(27, 15), "ilosc bledow: 2");
  EXPECT_EQ(testing::Row(screen, 20).substr(31, 14), "precyzja: 90 %");
  EXPECT_EQ(testing::Row(screen, 22).substr(34, 21), "ocena: niedostateczna");
  EXPECT_NE(testing::Row(screen, 25).find(" Esc  -  koniec lekcji, menu       dowolny inny klawisz  -  powtorzenie lekcji"),
            std::string::npos);
}

}  // namespace
}  // namespace tasto
