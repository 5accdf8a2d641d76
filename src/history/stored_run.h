// A run as the history keeps it: the figures of its results page, when it ended by the host's
// wall clock, and its presses summed up per key (key_tally.h). Made from the record a lesson
// hands back; written to the store, to an export, and read back from both.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/key_tally.h"
#include "lessons/lesson_record.h"

namespace tasto::history {

inline constexpr const char* kStoreName = "historia.sqlite";

// One run as the history keeps it.
struct StoredRun {
  std::string uid;      // unique across stores: an import skips runs it already holds
  std::int64_t at = 0;  // the host's wall clock as the run ended, seconds since 1970 (UTC)
  std::string local;    // the same in local time, "YYYY-MM-DD HH:MM:SS"
  int lesson = 0;
  int mode = 0;  // ExerciseMode, 1..4
  bool aborted = false;
  int characters = 0, errors = 0;
  std::uint32_t hundredths = 0;
  int speed = 0, precision = 0;
  std::string grade;          // UTF-8
  int polish = 0;             // PolishMode
  // Which Alt typed the Polish letters, as the preference names it (right-alt,
  // other-hand-alt); empty for a run recorded before the rule was kept.
  std::string altRule;
  std::uint32_t elapsed = 0;  // hundredths from the first key to the end (also of an aborted run)
  RunTally tally;             // empty unless loaded with the keys
};

// A run's row, with the wall clock reading at.
StoredRun MakeStoredRun(const RunRecord& run, std::time_t at);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string LocalTimeText(std::time_t at);

}  // namespace tasto::history
