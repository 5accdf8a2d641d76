// What the views of the history show, worked out from a store: the runs by day and level, the
// best and latest run of each lesson, the weakest keys and the wrong-side Shift and Alt
// presses. The terminal report, the HTML report, the page's panel and the class report all
// read it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/labels.h"

namespace tasto::history {

struct DaySummary {
  std::string day;  // YYYY-MM-DD
  int runs = 0, finished = 0;
  double speed = 0, precision = 0;  // means over the finished runs
  std::uint64_t hundredths = 0;     // time typed, all runs
};

struct LessonSummary {
  int lesson = 0;
  int runs = 0, finished = 0;
  int bestSpeed = 0, bestPrecision = 0;
  std::string bestGrade;            // the highest grade reached
  std::optional<StoredRun> latest;  // the latest finished run
};

struct WeakKey {
  std::uint8_t key = 0, mods = 0;
  std::uint64_t presses = 0, errors = 0;
  double errorRate = 0;  // errors / presses
  double meanMs = 0;     // time to press
};

struct WrongSide {
  std::uint64_t shift = 0, alt = 0;  // the other Shift / Alt than the one asked for
  // Per key asked for (key, mods) -> count, for the heat map's modifier keys.
  std::map<std::uint8_t, std::uint64_t> byModifierKey;  // ModifierCode held wrongly -> count
};

struct Progress {
  std::vector<StoredRun> runs;  // in order, without their keys
  std::vector<KeyTotal> keys;
  std::vector<WrongPress> wrong;
};

// Reads what the views need from the store at path (read only, never locking it for long).
bool LoadProgress(const std::string& path, Progress& progress, Status& status);

// The first and the last day with a run (YYYY-MM-DD); empty without runs. Runs imported
// from elsewhere may be older than those before them.
std::string FirstDay(const Progress& progress);
std::string LastDay(const Progress& progress);
// The days with runs, oldest first; level 0 all levels.
std::vector<DaySummary> Days(const Progress& progress, int level = 0);
// Lessons with at least one run, in lesson order.
std::vector<LessonSummary> Lessons(const Progress& progress);
// Keys asked for at least min_presses times, by error rate, worst first; at most count.
std::vector<WeakKey> WeakestKeys(const std::vector<KeyTotal>& keys, std::size_t count,
                                 std::uint64_t min_presses = 10);
// Errors per key (all modifier sets), for the heat map.
std::map<std::uint8_t, std::uint64_t> ErrorsPerKey(const std::vector<KeyTotal>& keys);
std::map<std::uint8_t, std::uint64_t> PressesPerKey(const std::vector<KeyTotal>& keys);
WrongSide WrongSides(const std::vector<WrongPress>& wrong);

// The failure in a few Polish words, for the views.
std::string DescribeFailure(const Status& status);

}  // namespace tasto::history
