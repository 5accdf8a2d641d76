/*
 * Turns two clock readings, a character count and an error count into the figures of a run, and
 * shows them on a page that waits for a key. WorkOutResult chains the steps: the elapsed time
 * gives the speed, and speed and errors together pick a grade row, while precision needs the
 * counts alone. The arithmetic is in whole numbers. Drawing the page and reading its key are
 * separate calls, which lets RunLesson call its observer between them.
 */
#include "lessons/results.h"

#include <array>
#include <string>

#include "pc/key_codes.h"
#include "run/run_state.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// The largest 16-bit value: a row with this upper bound takes every error count from its minimum
// up.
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

constexpr std::uint32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// numerator / denominator to the nearest whole number, halves up (denominator above 0).
std::uint64_t DivideRoundingHalfUp(std::uint64_t numerator, std::uint64_t denominator) {
  // Doubling both sides keeps half the denominator whole even when it is odd. 100 / 8 = 12.5
  // becomes (200 + 8) / 16 = 13.
  return (2 * numerator + denominator) / (2 * denominator);
}

// Converts the text itself, so callers pass it unconverted; ShowHint is called directly and needs
// its own ConvertText.
void WriteAt(int column, int row, std::string_view text) {
  GoTo(column, row);
  Write(ConvertText(text));
}

}  // namespace

// Takes the first row whose bounds hold both values. Speeds are whole, so a row ending at 20 and
// the next starting at 21 leave no gap; a changed bound must keep it that way.
const GradeRow& GradeFor(std::uint16_t errors, std::uint8_t speed) {
  for (const GradeRow& row : kGradeTable)
    if (errors >= row.minErrors && errors <= row.maxErrors && speed >= row.minSpeed && speed <= row.maxSpeed)
      return row;
  return kGradeTable.back();  // not reached: the rows cover every pair
}

// 00:01:02.50 gives 62 * 100 + 50 = 6250.
std::uint32_t ClockReading(const pc::TimeOfDay& time) {
  return static_cast<std::uint32_t>(((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths);
}

// From 8639900 to 100 the run crossed midnight: 100 + 8640000 - 8639900 = 200, two seconds. Only
// runs shorter than a day come out right, as the readings carry no date.
std::uint32_t RunHundredths(std::uint32_t start, std::uint32_t end) {
  return end >= start ? end - start : end + kHundredthsPerDay - start;
}

std::uint8_t Speed(std::uint16_t characters, std::uint32_t hundredths) {
  // Tested before the time, so an empty text gives 0 even when no time has passed.
  if (characters == 0) return 0;
  if (hundredths == 0) return 255;
  // (characters / 5) / (hundredths / 6000) = characters * 1200 / hundredths
  const std::uint64_t wpm = DivideRoundingHalfUp(std::uint64_t{characters} * 1200, hundredths);
  // Capped before the cast, which would otherwise wrap 300 to 44.
  return wpm >= 255 ? 255 : static_cast<std::uint8_t>(wpm);
}

std::int16_t Precision(std::uint16_t errors, std::uint16_t characters) {
  // Also catches a text of no characters, which would make the division below divide by zero.
  if (errors >= characters) return 0;
  // The cost of one error is rounded before it is multiplied. With 60 characters it is 2, so 3
  // errors give 94, and 55 errors give -10, which is raised to 0.
  const int cost = static_cast<int>(DivideRoundingHalfUp(100, characters));
  const int precision = 100 - errors * cost;
  return static_cast<std::int16_t>(precision < 0 ? 0 : precision);
}

ExerciseResult WorkOutResult(std::uint16_t characters, std::uint16_t errors, std::uint32_t start,
                             std::uint32_t end) {
  ExerciseResult result;
  result.characters = characters;
  result.errors = errors;
  result.hundredths = RunHundredths(start, end);
  result.speed = Speed(characters, result.hundredths);
  // Graded on the rounded, capped speed, so that must be worked out first. 150 characters in 7200
  // hundredths are 25 words a minute; with one error that is "dostateczna".
  const GradeRow& grade = GradeFor(errors, result.speed);
  result.grade = grade.grade;
  result.comment = grade.comment;
  result.precision = Precision(errors, characters);
  return result;
}

void DrawResultPage(const ExerciseResult& result) {
  ShowHint(ConvertText(" Esc  -  koniec lekcji, menu       dowolny inny klawisz  -  powtórzenie lekcji"_mz));
  SetColours(ScreenElement::KolorTekstu);
  for (int row = 16; row <= 24; ++row) WriteAt(1, row, std::string(80, ' '));
  WriteAt(4, 17, "Koniec nauki..."_mz);
  WriteAt(28, 18, std::string("ilość znaków: "_mz) + std::to_string(result.characters));
  WriteAt(28, 19, std::string("ilość błędów: "_mz) + std::to_string(result.errors));
  WriteAt(32, 20, std::string("precyzja: "_mz) + std::to_string(result.precision) + " %");
  WriteAt(32, 21, std::string("prędkość: "_mz) + std::to_string(result.speed) + " WPM");
  WriteAt(35, 22, std::string("ocena: "_mz) + std::string(result.grade));
  // Column 6 leaves 75 columns on row 23. The hyphen and double spaces inside the longer comments
  // of the table are set for that width, so moving the start would misplace them.
  WriteAt(6, 23, result.comment);
  ParkCursor();
}

bool ReadResultPageKey(std::optional<std::uint8_t> freshPressesAtEnd) {
  // A reference, not a copy: the count has to be read anew after each key, or a change would never
  // be seen.
  const ModifierState& m = TheRun().modifierState;
  for (;;) {
    const KeyCode key = ReadKeyCode();
    // Keys that arrive while the count is unchanged are dropped, Esc included. Without a saved
    // count the first key decides.
    if (!freshPressesAtEnd || m.FreshPresses != *freshPressesAtEnd) return key.ch != pc::chr::kEsc;
  }
}

bool ShowResultPage(const ExerciseResult& result) {
  DrawResultPage(result);
  return ReadResultPageKey();
}

}  // namespace tasto
