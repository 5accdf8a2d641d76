/*
 * Reads the store once into a Progress and derives the reports' summaries from it. After
 * LoadProgress the other functions work on that data in memory alone, each making one pass over
 * the runs, key totals or wrong presses. Days and Lessons group runs through ordered maps, so
 * their results come out sorted by day and by lesson number.
 */
#include "history/progress.h"

#include <algorithm>


namespace tasto::history {

bool LoadProgress(const std::string& path, Progress& progress, Status& status) {
  // Waits at most half a second for a lock. The chain below stops at the first step that fails,
  // with its reason in status, and progress may then be partly filled. The runs come without their
  // key rows, as the totals are read separately.
  std::unique_ptr<Store> store = Store::Open(path, Store::Access::kRead, 500, status);
  return store && store->Runs(false, progress.runs, status) && store->KeyTotals(progress.keys, status) &&
         store->WrongTotals(progress.wrong, status);
}

std::string FirstDay(const Progress& progress) {
  std::string first;
  for (const StoredRun& run : progress.runs)
    if (first.empty() || run.local.compare(0, 10, first) < 0) first = run.local.substr(0, 10);
  return first;
}

std::string LastDay(const Progress& progress) {
  std::string last;
  for (const StoredRun& run : progress.runs)
    if (run.local.compare(0, 10, last) > 0) last = run.local.substr(0, 10);
  return last;
}

std::vector<DaySummary> Days(const Progress& progress, int level) {
  std::map<std::string, DaySummary> days;
  for (const StoredRun& run : progress.runs) {
    if (level && LevelOf(run.lesson) != level) continue;
    DaySummary& day = days[run.local.substr(0, 10)];
    ++day.runs;
    // An aborted run adds its elapsed time to the day but no speed or precision.
    day.hundredths += run.aborted ? run.elapsed : run.hundredths;
    if (run.aborted) continue;
    ++day.finished;
    day.speed += run.speed;
    day.precision += run.precision;
  }
  std::vector<DaySummary> out;
  for (auto& [name, day] : days) {
    day.day = name;
    // Until here speed and precision are sums. Finished runs of 40 and 50 WPM and one aborted give
    // runs 3, finished 2, speed 45; a day without a finished run keeps 0.
    if (day.finished) {
      day.speed /= day.finished;
      day.precision /= day.finished;
    }
    out.push_back(day);
  }
  return out;
}

std::vector<LessonSummary> Lessons(const Progress& progress) {
  std::map<int, LessonSummary> lessons;
  for (const StoredRun& run : progress.runs) {
    LessonSummary& lesson = lessons[run.lesson];
    lesson.lesson = run.lesson;
    ++lesson.runs;
    if (run.aborted) continue;
    ++lesson.finished;
    lesson.bestSpeed = std::max(lesson.bestSpeed, run.speed);
    lesson.bestPrecision = std::max(lesson.bestPrecision, run.precision);
    // Strictly greater, so a grade of unknown rank never gets in.
    if (GradeRank(run.grade) > GradeRank(lesson.bestGrade)) lesson.bestGrade = run.grade;
    // Each finished run overwrites the one before, so this is the latest only because Store::Runs
    // delivers runs in the order they ended.
    lesson.latest = run;
  }
  std::vector<LessonSummary> out;
  for (auto& [number, lesson] : lessons) out.push_back(std::move(lesson));
  return out;
}

std::vector<WeakKey> WeakestKeys(const std::vector<KeyTotal>& keys, std::size_t count,
                                 std::uint64_t min_presses) {
  std::vector<WeakKey> out;
  for (const KeyTotal& total : keys) {
    // The minimum keeps a key pressed once and missed once from leading the list at 100 %. It also
    // rules out dividing by 0, since a total with errors has presses.
    if (total.presses < min_presses || total.errors == 0) continue;
    out.push_back({total.key, total.mods, total.presses, total.errors,
                   static_cast<double>(total.errors) / static_cast<double>(total.presses),
                   static_cast<double>(total.milliseconds) / static_cast<double>(total.presses)});
  }
  std::stable_sort(out.begin(), out.end(), [](const WeakKey& a, const WeakKey& b) {
    // Equal rates are settled by the number of errors: 10 of 40 comes before 3 of 12. Further ties
    // keep the order of the input.
    return a.errorRate != b.errorRate ? a.errorRate > b.errorRate : a.errors > b.errors;
  });
  if (out.size() > count) out.resize(count);
  return out;
}

std::map<std::uint8_t, std::uint64_t> ErrorsPerKey(const std::vector<KeyTotal>& keys) {
  std::map<std::uint8_t, std::uint64_t> out;
  // Adds up a key's modifier sets: 4 errors plain and 3 with Shift make 7. A key without errors
  // still gets an entry of 0.
  for (const KeyTotal& total : keys) out[total.key] += total.errors;
  return out;
}

std::map<std::uint8_t, std::uint64_t> PressesPerKey(const std::vector<KeyTotal>& keys) {
  std::map<std::uint8_t, std::uint64_t> out;
  for (const KeyTotal& total : keys) out[total.key] += total.presses;
  return out;
}

WrongSide WrongSides(const std::vector<WrongPress>& wrong) {
  WrongSide out;
  for (const WrongPress& w : wrong) {
    const MistakeKind kind = KindOf(w);
    if (kind == MistakeKind::kWrongShiftSide) {
      out.shift += w.count;
      // Charges the modifier that was held, not the one asked for. KindOf has made sure that
      // exactly one Shift was down, so testing one bit is enough.
      out.byModifierKey[(w.pressedMods & 1) ? kLeftShift : kRightShift] += w.count;
    } else if (kind == MistakeKind::kWrongAltSide) {
      out.alt += w.count;
      out.byModifierKey[(w.pressedMods & 4) ? kLeftAlt : kRightAlt] += w.count;
    }
  }
  return out;
}

std::string DescribeFailure(const Status& status) {
  switch (status.failure) {
    case Failure::kNone: return "";
    case Failure::kCannotOpen: return "nie można otworzyć historii (" + status.reason + ")";
    case Failure::kReadOnly: return "historii nie można czytać (" + status.reason + ")";
    case Failure::kFull: return "brak miejsca na dysku";
    case Failure::kBusy: return "historia jest zajęta przez inny program";
    case Failure::kCorrupt: return "historia jest uszkodzona (" + status.reason + ")";
    case Failure::kTooNew: return "historię zapisała nowsza wersja programu";
    // Takes in kOther, for which the stored reason is all there is to show.
    default: return status.reason;
  }
}

}  // namespace tasto::history
