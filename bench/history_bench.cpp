// The history's figures: a store of ten years of daily practice (30,000 runs with their key
// tallies) made from drills as the lessons draw them; its size beside the same runs kept as
// one row a press; the time recording a run adds after the results page (the hand-over to the
// recorder, and the write itself on the full store); the terminal and HTML reports of the full
// store; the class report over 30 such stores.
//   tasto-bench-history [WORK_DIR]   (default: a folder under /tmp, removed at the end)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/keyboard_snapshot.h"
#include "history/class_report.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/html_report.h"
#include "history/text_report.h"
#include "keyboard/char_key_table.h"
#include "lessons/lesson_catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tasto;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy, so the caller's samples keep their order. The list must hold at least one
// value. The callers pass 101, 7 or 3 samples, so index size / 2 is the true middle (index 50 of
// 101); an even count would give the upper of the two middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A run of a lesson as a learner of some skill types it: presses of the lesson's characters,
// about one in twenty wrong (a neighbour key, or a Shift of the wrong side).
RunRecord MakeRun(int lesson, double skill, std::mt19937& random) {
  RunRecord run;
  run.lesson = lesson;
  const LessonDefinition& definition = Lesson(lesson);
  run.mode = definition.mode;
  std::string characters = definition.drillCharacters;
  // A lesson without drill characters draws from this fixed set instead, so the range of pick
  // below never has an upper bound of size - 1 on an empty string. In the same way a
  // characterCount of 0 becomes 300 presses.
  if (characters.empty()) characters = "abcdefghijklmnoprstuwyzABCDEFGHIJKLMNOPRSTUWYZ ,.";
  const int count = definition.characterCount ? definition.characterCount : 300;
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  std::uniform_real_distribution<double> chance(0, 1);
  // The mean pause falls from 400 ms at skill 0 to 200 ms at skill 1. The spread of 80 ms could
  // yield tiny or negative values, which the floor of 60 ms below stops before the conversion to
  // unsigned.
  std::normal_distribution<double> pause(400 - 200 * skill, 80);
  for (int position = 1; position <= count; ++position) {
    std::uint8_t key = 0;
    ModifierFlags mods;
    // A character without a key leaves a gap in the positions and adds no press, while
    // run.characters below still takes the full count.
    if (!LookUpCharKey(static_cast<std::uint8_t>(characters[pick(random)]), key, mods)) continue;
    PressRecord press{.position = position,
                      .requiredKey = key,
                      .requiredModifiers = mods,
                      .pressedKey = key,
                      .pressedModifiers = mods,
                      .milliseconds = static_cast<std::uint32_t>(std::max(60.0, pause(random))),
                      .outcome = PressOutcome::kRight};
    // The chance of a mistake runs from 6 % at skill 0 down to 2 % at skill 1.
    if (chance(random) < 0.06 - 0.04 * skill) {
      press.outcome = PressOutcome::kWrong;
      // With a Shift required, about half of the mistakes swap its side and keep the right key;
      // the others, and all mistakes without Shift, move the key code by one up or down.
      if ((mods.LeftShift || mods.RightShift) && chance(random) < 0.5)
        press.pressedModifiers = {.LeftShift = mods.RightShift, .RightShift = mods.LeftShift};
      else
        press.pressedKey = static_cast<std::uint8_t>(key + (chance(random) < 0.5 ? 1 : -1));
      ++run.errors;
      // A mistake is stored as two presses at the same position: the wrong one here, then the same
      // record turned back into the right one. Both carry the same pause, so a mistake also
      // lengthens the run.
      run.presses.push_back(press);
      press.outcome = PressOutcome::kRight;
      press.pressedKey = key;
      press.pressedModifiers = mods;
    }
    run.presses.push_back(press);
  }
  run.characters = static_cast<std::uint16_t>(count);
  std::uint32_t ms = 0;
  for (const PressRecord& p : run.presses) ms += p.milliseconds;
  run.hundredths = ms / 10;
  // Characters a minute divided by five: 300 characters in 90 s are 9,000 hundredths, and 300 *
  // 1200 / 9000 = 40. The inner bound prevents a division by zero when there were no presses; the
  // outer one keeps the result within a byte.
  run.speed =
      static_cast<std::uint8_t>(std::min<std::uint32_t>(255, count * 1200u / std::max(1u, run.hundredths)));
  // The division drops the fraction before the subtraction: 12 errors in 300 give 100 - 4 = 96,
  // but a single error in 300 still gives 100.
  run.precision = static_cast<std::int16_t>(std::max(0, 100 - run.errors * 100 / std::max(1, count)));
  // Reads run.speed, so it has to follow the speed's calculation.
  run.grade = run.errors == 0   ? (run.speed > 30 ? "celująca" : "dobra")
              : run.errors == 1 ? "dostateczna"
                                : "mierna";
  run.startHundredths = 0;
  run.endHundredths = run.hundredths;
  return run;
}

// Ten years, a few runs a day, lessons in order as a learner goes through them and back.
std::vector<history::StoredRun> TenYears(int runs, std::mt19937& random) {
  std::vector<history::StoredRun> out;
  const std::time_t start = 1'500'000'000;
  for (int i = 0; i < runs; ++i) {
    const double progress = static_cast<double>(i) / runs;
    // The base climbs through lessons 1 to 35 and then starts again, ending at 25: progress 0.5
    // gives 30 % 35 + 1 = 31, progress 0.9 gives 54 % 35 + 1 = 20. The random part shifts that by
    // -1, 0 or 1, and the clamp holds the ends.
    const int lesson =
        std::clamp(1 + static_cast<int>(progress * 60) % 35 + static_cast<int>(random() % 3) - 1, 1, 35);
    // Even spacing over 3,650 days: for 30,000 runs the step is 10,512 s, a little over eight runs
    // a day, in rising order of time.
    const std::time_t at = start + static_cast<std::time_t>(i) * (3650LL * 86400 / runs);
    // Skill reaches its ceiling of 1 after two thirds of the runs and stays there.
    RunRecord run = MakeRun(lesson, std::min(1.0, progress * 1.5), random);
    run.aborted = random() % 20 == 0;
    out.push_back(history::MakeStoredRun(run, at));
  }
  return out;
}

// Adds up the database and SQLite's write-ahead log and shared-memory files beside it, as recent
// writes may still sit in the log.
std::uintmax_t StoreBytes(const std::string& path) {
  std::uintmax_t bytes = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path + suffix, error);
    // A file that does not exist sets the error and counts as nothing; the size returned with an
    // error is the largest possible value and would spoil the sum.
    if (!error) bytes += size;
  }
  return bytes;
}

// The same runs, one row a press: the alternative to the tallies.
std::uintmax_t PressRowBytes(const std::string& path, int runs, std::mt19937& random) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The journal mode has to be set before BEGIN, since SQLite cannot switch to WAL inside a
  // transaction. One transaction around all the inserts saves a commit for each row. The index on
  // run is part of the measured size.
  sqlite3_exec(
      db,
      "PRAGMA journal_mode=WAL; CREATE TABLE presses(run INTEGER, position INTEGER, required_key INTEGER, "
      "required_mods INTEGER, pressed_key INTEGER, pressed_mods INTEGER, ms INTEGER, outcome INTEGER);"
      "CREATE INDEX presses_run ON presses(run); BEGIN",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO presses VALUES(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  for (int i = 0; i < runs; ++i) {
    // These runs are drawn afresh at a middling skill, cycling through lessons 1 to 35, rather
    // than taken from the ten-year store.
    const RunRecord run = MakeRun(1 + i % 35, 0.5, random);
    for (const PressRecord& p : run.presses) {
      const int values[] = {i,
                            p.position,
                            p.requiredKey,
                            history::ModifierBits(p.requiredModifiers),
                            p.pressedKey,
                            history::ModifierBits(p.pressedModifiers),
                            static_cast<int>(p.milliseconds),
                            static_cast<int>(p.outcome)};
      // SQLite numbers parameters from 1. All eight are bound again for each row, after the reset
      // that makes the statement ready for new values.
      for (int c = 0; c < 8; ++c) sqlite3_bind_int(insert, c + 1, values[c]);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  // Truncating the log after the commit moves the rows into the main file, so StoreBytes does not
  // count pages twice.
  sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return StoreBytes(path);
}

}  // namespace

int main(int argc, char** argv) {
  const bool own_dir = argc < 2;
  const std::string work = own_dir ? "/tmp/tasto-bench-history-" + std::to_string(getpid()) : argv[1];
  fs::create_directories(work + "/learner");
  // The fixed seed repeats the same sequence of draws from run to run. All the sections below
  // share this generator, so an extra draw in one changes the data of those after it.
  std::mt19937 random(7);
  const int kRuns = 30000;
  const std::string store_path = work + "/learner/" + history::kStoreName;

  // The ten-year store.
  {
    // The block ends the lives of the run list and the store handle before the size is taken.
    const std::vector<history::StoredRun> runs = TenYears(kRuns, random);
    history::Status status;
    std::unique_ptr<history::Store> store =
        history::Store::Open(store_path, history::Store::Access::kWrite, 5000, status);
    std::size_t added = 0;
    for (std::size_t at = 0; at < runs.size(); at += 1000) {
      const std::vector<history::StoredRun> batch(runs.begin() + at,
                                                  runs.begin() + std::min(runs.size(), at + 1000));
      if (!store->Add(batch, added, status)) {
        std::fprintf(stderr, "cannot write: %s\n", status.reason.c_str());
        return 1;
      }
    }
    // Brings the log's contents into the main file, both for the size below and for the class
    // section, which copies that file alone.
    sqlite3_exec(store->Handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  const double store_mib = StoreBytes(store_path) / 1048576.0;
  std::printf("store of %d runs (ten years of daily practice): %.1f MiB (target < 50 MB)\n", kRuns,
              store_mib);
  const int kSampleRuns = 3000;
  // A tenth of the runs is written and the size scaled up in proportion: 20 MiB for 3,000 runs
  // would be reported as about 200 MiB for 30,000.
  const double press_mib = PressRowBytes(work + "/presses.sqlite", kSampleRuns, random) / 1048576.0;
  std::printf("the same kept as one row a press: %.1f MiB for %d runs, about %.0f MiB for %d\n", press_mib,
              kSampleRuns, press_mib * kRuns / kSampleRuns, kRuns);

  // Recording a run: the hand-over the lesson waits for, and the write on the full store.
  {
    std::vector<double> handover, write;
    history::Recorder recorder({.folder = work + "/learner/"});
    history::Status status;
    std::unique_ptr<history::Store> store =
        history::Store::Open(store_path, history::Store::Access::kWrite, 5000, status);
    for (int i = 0; i < 101; ++i) {
      const RunRecord run = MakeRun(1 + i % 35, 0.7, random);
      auto begin = Clock::now();
      recorder.Record(run);
      handover.push_back(Ms(Clock::now() - begin));
      // Flush stands between the two timed spans, so its cost is in neither figure.
      recorder.Flush();
      begin = Clock::now();
      // The same run is added again through this second handle to time the write by itself; the
      // conversion to a stored run is included.
      store->Add(history::MakeStoredRun(run, std::time(nullptr)), status);
      write.push_back(Ms(Clock::now() - begin));
    }
    std::printf(
        "recording a run after the results page (median of 101): %.3f ms hand-over to the recorder, "
        "%.2f ms the write itself (its own thread) (target <= 2 ms)\n",
        Median(handover), Median(write));
  }

  // The reports.
  {
    std::vector<double> text, html;
    std::size_t text_size = 0, html_size = 0;
    for (int i = 0; i < 7; ++i) {
      auto begin = Clock::now();
      // A fresh Progress each round puts the loading of the store into the time, along with
      // building the report. The HTML half below loads again for the same reason.
      history::Progress progress;
      history::Status status;
      history::LoadProgress(store_path, progress, status);
      text_size = history::TextReport(progress, store_path).size();
      text.push_back(Ms(Clock::now() - begin));
      begin = Clock::now();
      history::Progress again;
      history::LoadProgress(store_path, again, status);
      html_size = history::HtmlReport(again, app::SnapshotKeyboard(), store_path).size();
      html.push_back(Ms(Clock::now() - begin));
    }
    std::printf("terminal report of the full store (median of 7): %.0f ms, %zu bytes (target <= 150 ms)\n",
                Median(text), text_size);
    std::printf("HTML report of the full store (median of 7): %.0f ms, %zu bytes (target <= 400 ms)\n",
                Median(html), html_size);
  }

  // The class: 30 stores of their own.
  {
    std::vector<std::string> dirs;
    for (int i = 1; i <= 30; ++i) {
      const std::string dir = work + "/uczen" + std::to_string(i);
      fs::create_directories(dir);
      // Overwriting lets a WORK_DIR from an earlier run be used again. The copying is done before
      // the timed rounds.
      fs::copy_file(store_path, dir + "/" + history::kStoreName, fs::copy_options::overwrite_existing);
      dirs.push_back(dir);
    }
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
      // A round covers loading all 30 stores and building both reports from that one load.
      const auto begin = Clock::now();
      std::vector<history::Learner> learners;
      for (const std::string& dir : dirs) {
        history::Learner learner;
        learner.name = fs::path(dir).filename();
        learner.path = dir + "/" + history::kStoreName;
        history::LoadProgress(learner.path, learner.progress, learner.status);
        learners.push_back(std::move(learner));
      }
      const std::string html = history::ClassHtml(learners, app::SnapshotKeyboard());
      const std::string text = history::ClassText(learners);
      times.push_back(Ms(Clock::now() - begin));
    }
    std::printf(
        "class report over 30 stores of %d runs (text and HTML, median of 3): %.0f ms (target <= 3 s)\n",
        kRuns, Median(times));
  }
  // A folder named on the command line stays, with the store, the press table and the 30 copies in
  // it.
  if (own_dir) fs::remove_all(work);
  return 0;
}
