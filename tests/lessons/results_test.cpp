#include "lessons/results.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "shell/screen.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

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
    const GradeRow& row = GradeFor(static_cast<std::uint16_t>(c.errors), static_cast<std::uint8_t>(c.speed));
    SCOPED_TRACE(std::to_string(c.errors) + " errors, " + std::to_string(c.speed) + " WPM");
    EXPECT_EQ(row.grade, c.grade);
    EXPECT_EQ(row.comment.substr(0, c.comment_start.size()), c.comment_start);
  }
}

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

TEST(Speed, TableOfCases) {
  struct Case {
    int characters;
    double minutes;
    int speed;
  };
  const Case cases[] = {
      {40, 1.0, 8},   {40, 0.5, 16},  {20, 1.0, 4},  {25, 1.0, 5},   {40, 16.0 / 9, 5},  // 4.5 rounds up
      {40, 1.0 / 255 * 8, 255}, {40, 0.01, 255},  // above 255 keeps 255
      {40, 0.0, 255},  // a run shorter than a clock tick: no division by zero
      {0, 0.0, 0},     {0, 1.0, 0},
      {240, 60.0, 1},  {240, 200.0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Speed(static_cast<std::uint16_t>(c.characters), c.minutes), c.speed)
        << c.characters << " characters in " << c.minutes << " minutes";
}

TEST(Timing, ClockReadingsAndMidnight) {
  EXPECT_DOUBLE_EQ(ClockReading({0, 0, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(ClockReading({12, 30, 30, 50}), 12 * 60 + 30 + 0.5 + 50 / 6000.0);
  EXPECT_DOUBLE_EQ(RunMinutes(600, 601.5), 1.5);
  EXPECT_DOUBLE_EQ(RunMinutes(600, 600), 0);
  // From 23:59:30 to 00:00:30 is one minute.
  EXPECT_NEAR(RunMinutes(ClockReading({23, 59, 30, 0}), ClockReading({0, 0, 30, 0})), 1.0, 1e-9);
  const ExerciseResult across = WorkOutResult(40, 0, ClockReading({23, 59, 45, 0}), ClockReading({0, 0, 15, 0}));
  EXPECT_EQ(across.speed, 16);
  EXPECT_EQ(across.grade, "dostateczna"_mz);
  EXPECT_EQ(across.precision, 100);
}

TEST(Results, FiguresOfARun) {
  const ExerciseResult r = WorkOutResult(40, 1, 100.0, 101.0);
  EXPECT_EQ(r.characters, 40);
  EXPECT_EQ(r.errors, 1);
  EXPECT_DOUBLE_EQ(r.minutes, 1.0);
  EXPECT_EQ(r.speed, 8);
  EXPECT_EQ(r.precision, 97);
  EXPECT_EQ(r.grade, "mierna"_mz);
}

class ResultPage : public testing::ProgramFixture {};

TEST_F(ResultPage, ShowsTheFiguresAndAsksToRepeat) {
  DrawFrame(true);
  machine_.Press("Space");
  EXPECT_TRUE(ShowResultPage(WorkOutResult(40, 0, 100.0, 100.0 + 40.0 / 5 / 23)));
  EXPECT_TRUE(testing::MatchesGolden("result_page_dobra.txt", machine_.ScreenText()));
  const std::string screen = machine_.ScreenText();
  EXPECT_EQ(testing::Row(screen, 18).substr(27, 16), "ilosc znakow: 40");
  EXPECT_EQ(testing::Row(screen, 21).substr(31, 16), "predkosc: 23 WPM");
  EXPECT_EQ(testing::Row(screen, 23).substr(5), "Tylko pogratulowac! Jezeli to nie byl przypadek, to te lekcje masz zaliczo-");
  EXPECT_EQ(testing::Row(screen, 24).substr(0, 10), "na. Nie mn");
}

TEST_F(ResultPage, PolishLettersStayWithTheSoftwareFont) {
  settings.polishMode = PolishMode::kSoftwareFont;
  machine_.Press("a");
  EXPECT_TRUE(ShowResultPage(WorkOutResult(40, 1, 0.0, 0.5)));
  // The cells hold the Mazovia codes themselves: ś is 158, ć 141.
  EXPECT_EQ(machine_.Screen().At(31, 18).ch, 158);
  EXPECT_EQ(machine_.Screen().At(32, 18).ch, 141);
}

TEST_F(ResultPage, EscLeavesAndPlainLettersConvert) {
  settings.polishMode = PolishMode::kPlainLetters;
  DrawFrame(true);
  machine_.Press("Esc");
  EXPECT_FALSE(ShowResultPage(WorkOutResult(20, 2, 0.0, 1.0)));
  const std::string screen = machine_.ScreenText();
  EXPECT_EQ(testing::Row(screen, 19).substr(27, 15), "ilosc bledow: 2");
  EXPECT_EQ(testing::Row(screen, 20).substr(31, 14), "precyzja: 90 %");
  EXPECT_EQ(testing::Row(screen, 22).substr(34, 21), "ocena: niedostateczna");
  EXPECT_NE(testing::Row(screen, 25).find(" Esc  -  koniec lekcji, menu       dowolny inny klawisz  -  powtorzenie lekcji"),
            std::string::npos);
}

}  // namespace
}  // namespace tasto
