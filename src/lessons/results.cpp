#include "lessons/results.h"

#include <array>
#include <cmath>
#include <string>

#include "shell/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

constexpr std::uint16_t kAny = 65535;

// With one error a run earns at most "dostateczna", with two or more at most "mierna".
const std::array<GradeRow, 12> kGradeTable = {{
    // Errors      Speed     Grade                Comment
    {0,    0,      0,  10, "niedostateczna"_mz, "Strasznie wolno... Zbyt wolno... Ale przynajmniej bezbłędnie!"_mz},
    {0,    0,     11,  15, "mierna"_mz,         "Nieźle. Co prawda bezbłędnie, ale zbyt wolno..."_mz},
    {0,    0,     16,  20, "dostateczna"_mz,    "Ani jednego błędu! Tak trzymaj! Tylko spróbuj pisać jeszcze szybciej."_mz},
    {0,    0,     21,  25, "dobra"_mz,          "Tylko pogratulować! Jeżeli to nie był przypadek, to tę lekcję masz zaliczo-ną. Nie mniej jednak pamiętaj, że mogło być lepiej."_mz},
    {0,    0,     26,  30, "bardzo dobra"_mz,   "Doskonale! Tę lekcję masz już zaliczoną."_mz},
    {0,    0,     31, 255, "celująca"_mz,       "Jesteś niesamowity! Rączy jak gazela i bezbłędny jak McGyver."_mz},
    {1,    1,      0,  15, "mierna"_mz,         "Tylko jeden błąd - nieźle, choć nawet ten jeden to za dużo. Spróbuj pisać  troszkę szybciej."_mz},
    {1,    1,     16,  20, "dostateczna"_mz,    "Nieźle, ale postaraj się w ogóle nie popełniać błędów."_mz},
    {1,    1,     21,  25, "dostateczna"_mz,    "Postaraj się, aby ilość błędów równała się zero. Dopiero kiedy tak będzie, położysz większy nacisk na prędkość."_mz},
    {1,    1,     26, 255, "dostateczna"_mz,    "Co z tego, że piszesz dosyć szybko? Postaraj się nie robić błędów."_mz},
    {2,    kAny,   0,  10, "niedostateczna"_mz, "Przede wszystkim staraj się nie popełniać błędów, do prędkości przywiązuj  mniejszą wagę."_mz},
    {2,    kAny,  11, 255, "mierna"_mz,         "Przede wszystkim staraj się nie popełniać błędów, do prędkości przywiązuj  mniejszą wagę."_mz},
}};

constexpr double kMinutesPerDay = 24 * 60;

// Nearest whole number, halves up (every value here is at least 0).
double RoundHalfUp(double value) { return std::floor(value + 0.5); }

void WriteAt(int column, int row, std::string_view text) {
  GoTo(column, row);
  Write(ConvertText(text));
}

}  // namespace

const GradeRow& GradeFor(std::uint16_t errors, std::uint8_t speed) {
  for (const GradeRow& row : kGradeTable)
    if (errors >= row.minErrors && errors <= row.maxErrors && speed >= row.minSpeed && speed <= row.maxSpeed)
      return row;
  return kGradeTable.back();  // not reached: the rows cover every pair
}

double ClockReading(const pc::TimeOfDay& time) {
  return time.hours * 60.0 + time.minutes + time.seconds / 60.0 + time.hundredths / 6000.0;
}

double RunMinutes(double start, double end) {
  return end >= start ? end - start : end + kMinutesPerDay - start;
}

std::uint8_t Speed(std::uint16_t characters, double minutes) {
  if (characters == 0) return 0;
  if (minutes <= 0) return 255;
  const double wpm = RoundHalfUp(characters / 5.0 / minutes);
  return wpm >= 255 ? 255 : static_cast<std::uint8_t>(wpm);
}

std::int16_t Precision(std::uint16_t errors, std::uint16_t characters) {
  if (errors >= characters) return 0;
  const int cost = static_cast<int>(RoundHalfUp(100.0 / characters));
  const int precision = 100 - errors * cost;
  return static_cast<std::int16_t>(precision < 0 ? 0 : precision);
}

ExerciseResult WorkOutResult(std::uint16_t characters, std::uint16_t errors, double start, double end) {
  ExerciseResult result;
  result.characters = characters;
  result.errors = errors;
  result.minutes = RunMinutes(start, end);
  result.speed = Speed(characters, result.minutes);
  const GradeRow& grade = GradeFor(errors, result.speed);
  result.grade = grade.grade;
  result.comment = grade.comment;
  result.precision = Precision(errors, characters);
  return result;
}

bool ShowResultPage(const ExerciseResult& result) {
  ShowHint(ConvertText(" Esc  -  koniec lekcji, menu       dowolny inny klawisz  -  powtórzenie lekcji"_mz));
  SetColours(ScreenElement::KolorTekstu);
  for (int row = 16; row <= 24; ++row) WriteAt(1, row, std::string(80, ' '));
  WriteAt(4, 17, "Koniec nauki..."_mz);
  WriteAt(28, 18, std::string("ilość znaków: "_mz) + std::to_string(result.characters));
  WriteAt(28, 19, std::string("ilość błędów: "_mz) + std::to_string(result.errors));
  WriteAt(32, 20, std::string("precyzja: "_mz) + std::to_string(result.precision) + " %");
  WriteAt(32, 21, std::string("prędkość: "_mz) + std::to_string(result.speed) + " WPM");
  WriteAt(35, 22, std::string("ocena: "_mz) + std::string(result.grade));
  WriteAt(6, 23, result.comment);
  ParkCursor();
  std::uint8_t ch = 0, code = 0;
  ReadKeyCode(ch, code);
  return ch != 27;
}

}  // namespace tasto
