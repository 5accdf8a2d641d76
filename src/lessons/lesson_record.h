// What happened in a lesson, as RunLesson hands it back to its caller: one record a run
// (from the first key to the results page, or to Esc), and in each run every press that was
// taken and judged, with the key it was judged against. Nothing here is drawn or stored: the
// caller decides what to do with it (the learner's history keeps it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/char_key_table.h"
#include "lessons/exercise_mode.h"
#include "run/settings.h"

namespace tasto {

// How a press was taken against the position it was typed at.
enum class PressOutcome : std::uint8_t {
  kRight,      // the required key with the required Shift and Alt sides
  kWrong,      // another key, or the right key with a wrong side or a missing modifier
  kBackspace,  // a step back (modes that allow it)
};

// One press taken by a run.
struct PressRecord {
  int position = 0;                 // 1-based position of the text it was typed at
  std::uint8_t requiredKey = 0;     // scan code the position wants
  ModifierFlags requiredModifiers;  // the sides the position wants held
  std::uint8_t pressedKey = 0;      // scan code taken
  ModifierFlags pressedModifiers;   // the sides held with it
  // From the moment the previous press taken went down to this one's (the first: from the
  // run's start); a held key's repeat counts from when it was taken.
  std::uint32_t milliseconds = 0;
  PressOutcome outcome = PressOutcome::kRight;
};

// One run of a lesson.
struct RunRecord {
  int lesson = 0;  // 1..35
  ExerciseMode mode = ExerciseMode::KeyboardOnly;
  PolishMode polishMode = PolishMode::kSoftwareFont;
  PolishLetterAlt polishLetters = PolishLetterAlt::kOtherHand;  // which Alt typed the Polish letters
  std::uint32_t startHundredths = 0;  // the run's start and end as clock readings (hundredths
  std::uint32_t endHundredths = 0;    // of a second since midnight, ClockReading)
  bool aborted = false;               // left with Esc before the end: no figures below
  // The figures of the results page (when not aborted).
  std::uint16_t characters = 0;
  std::uint16_t errors = 0;
  std::uint32_t hundredths = 0;
  std::uint8_t speed = 0;
  std::int16_t precision = 0;
  std::string grade;  // UTF-8, as the results page names it
  std::vector<PressRecord> presses;
};

// What a lesson gives back: its runs in order.
struct LessonRecord {
  int lesson = 0;
  std::vector<RunRecord> runs;
};

// Called with each run as soon as it is over: after its results page has been drawn (before
// the key that leaves it is read), or as it is aborted. It must not draw on the screen.
using RunObserver = std::function<void(const RunRecord&)>;

}  // namespace tasto
