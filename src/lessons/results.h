// The figures of a finished run: timing, speed in words per minute, the grade with its
// comment, the precision; and the result page that shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"

namespace tasto {

struct ExerciseResult {
  std::uint16_t characters = 0;  // the size of the text, not the keys pressed
  std::uint16_t errors = 0;
  std::uint32_t hundredths = 0;  // the length of the run in hundredths of a second
  std::uint8_t speed = 0;        // words of 5 characters a minute
  std::int16_t precision = 0;    // percent, 0..100
  std::string_view grade;        // Mazovia
  std::string_view comment;      // Mazovia
};

// One row of the grade table; bounds inclusive.
struct GradeRow {
  std::uint16_t minErrors, maxErrors;
  std::uint8_t minSpeed, maxSpeed;
  std::string_view grade;
  std::string_view comment;
};
// The row for errors and speed; the table covers every pair.
const GradeRow& GradeFor(std::uint16_t errors, std::uint8_t speed);

// Hundredths of a second since midnight. Times are kept in whole hundredths, the clock's own
// unit, so that a speed at an exact half is worked out exactly and rounds up.
std::uint32_t ClockReading(const pc::TimeOfDay& time);
// The length of a run between two clock readings, in hundredths. A run that passes midnight
// reads a smaller end than start; it is counted on into the next day.
std::uint32_t RunHundredths(std::uint32_t start, std::uint32_t end);
// (characters / 5) words over the minutes, rounded half up, in whole numbers: characters *
// 1200 / hundredths. A run too short to measure (no time between two clock ticks) and
// anything above 255 give 255; no characters give 0.
std::uint8_t Speed(std::uint16_t characters, std::uint32_t hundredths);
// 100 less Round(100 / characters) for each error, not below 0; 0 when errors >= characters.
std::int16_t Precision(std::uint16_t errors, std::uint16_t characters);

// All the figures of a run timed by two clock readings.
ExerciseResult WorkOutResult(std::uint16_t characters, std::uint16_t errors, std::uint32_t start,
                             std::uint32_t end);

// Draws the result page on rows 16-24 and the hint bar, the cursor parked.
void DrawResultPage(const ExerciseResult& result);
// Waits for the key that leaves the result page: true when the learner asks for the lesson
// again, false on Esc. With freshPressesAtEnd (the keyboard hook's FreshPresses as the run
// ended) a key counts only once a key has been pressed afresh since: until then what comes
// is a key held from the run, repeating.
bool ReadResultPageKey(std::optional<std::uint8_t> freshPressesAtEnd = std::nullopt);
// DrawResultPage, then ReadResultPageKey.
bool ShowResultPage(const ExerciseResult& result);

}  // namespace tasto
