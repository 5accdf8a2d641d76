/*
 * Turns the record of a lesson's run into the row the history keeps, with a fresh identifier and
 * the end time both as seconds and as local text. An aborted run keeps zero figures and an empty
 * grade, but its elapsed time and key tally are filled in all the same.
 */
#include "history/stored_run.h"

#include <cstdio>
#include <random>

#include "config/host_preferences.h"

namespace tasto::history {
namespace {

std::string NewUid(std::int64_t at) {
  // Drawn from the system each time: a generator's state would be shared by forked copies.
  std::random_device random;
  const unsigned long long high = random(), low = random();
  char text[40];
  // Each random half is cut to 32 bits and padded to 8 hex digits, so a time of 255 gives "ff-"
  // and 16 digits.
  std::snprintf(text, sizeof text, "%llx-%08llx%08llx", static_cast<unsigned long long>(at),
                high & 0xffffffffull, low & 0xffffffffull);
  return text;
}

}  // namespace

std::string LocalTimeText(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

StoredRun MakeStoredRun(const RunRecord& run, std::time_t at) {
  StoredRun stored;
  stored.uid = NewUid(at);
  stored.at = at;
  stored.local = LocalTimeText(at);
  stored.lesson = run.lesson;
  stored.mode = static_cast<int>(run.mode);
  stored.aborted = run.aborted;
  if (!run.aborted) {
    stored.characters = run.characters;
    stored.errors = run.errors;
    stored.hundredths = run.hundredths;
    stored.speed = run.speed;
    stored.precision = run.precision;
    stored.grade = run.grade;
  }
  stored.polish = static_cast<int>(run.polishMode);
  stored.altRule = NameOf(run.polishLetters);
  // A day in hundredths, 8,640,000, is added when the end reads less than the start: from
  // 8,639,900 to 100 makes 200. This holds for runs shorter than a day.
  constexpr std::uint32_t kDay = 24u * 3600u * 100u;
  stored.elapsed = run.endHundredths >= run.startHundredths ? run.endHundredths - run.startHundredths
                                                            : run.endHundredths + kDay - run.startHundredths;
  stored.tally = TallyPresses(run.presses);
  return stored;
}

}  // namespace tasto::history
