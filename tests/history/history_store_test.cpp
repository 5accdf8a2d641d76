// The history's store on real SQLite files: what a run leaves in it, the first schema's files
// brought up to date, two processes writing at once, a writer killed in the middle, and the
// files that cannot be written or are damaged.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/key_tally.h"
#include "pc/key_codes.h"
#include "support/harness.h"

namespace tasto::history {
namespace {

using testing::TempDir;

// Some queries below write these codes as plain numbers, key = 33 for kF and key = 36 for kJ, so a
// change here has to be made in the SQL as well.
constexpr std::uint8_t kA = 30, kS = 31, kF = 33, kJ = 36, kW = 17;
// ModifierBits turns kLShift into 1 and kRShift into 2; the tests rely on this when they expect
// mods 2 for an F that wants the right Shift and query pressed_mods = 1 for the Shift struck
// instead.
constexpr ModifierFlags kNone{}, kLShift{.LeftShift = true}, kRShift{.RightShift = true},
    kRAlt{.RightAlt = true}, kLAlt{.LeftAlt = true};

PressRecord Press(std::uint8_t required, ModifierFlags required_mods, std::uint8_t pressed,
                  ModifierFlags pressed_mods, std::uint32_t ms, PressOutcome outcome) {
  return {.position = 1,
          .requiredKey = required,
          .requiredModifiers = required_mods,
          .pressedKey = pressed,
          .pressedModifiers = pressed_mods,
          .milliseconds = ms,
          .outcome = outcome};
}

// A finished run of lesson 3: f j f typed, one F with the left Shift where the right one
// belongs, one S for A, a step back.
RunRecord SampleRun() {
  // The expected figures of many tests come from this run. Tallied it has six presses: two plain
  // F, two F with the right Shift, one A and one J, two of them errors. Changing a press changes
  // the sums in the tally, store and recorder tests.
  RunRecord run;
  run.lesson = 3;
  run.mode = ExerciseMode::KeyboardOnly;
  run.polishMode = PolishMode::kSoftwareFont;
  // End less start is 1600 - 100 = 1500, equal to hundredths below, and the store test expects
  // 1500 for both the elapsed time and the hundredths.
  run.startHundredths = 100;
  run.endHundredths = 1600;
  run.characters = 20;
  run.errors = 2;
  run.hundredths = 1500;
  run.speed = 16;
  run.precision = 90;
  run.grade = "dobry";
  // Plain F takes 400 + 100 = 500 ms and F with the right Shift 500 + 200 = 700 ms. The wrong S
  // counts against A, the key that was wanted, and the step back is counted apart from the
  // presses.
  run.presses = {Press(kF, kNone, kF, kNone, 400, PressOutcome::kRight),
                 Press(kJ, kNone, kJ, kNone, 300, PressOutcome::kRight),
                 Press(kF, kRShift, kF, kLShift, 500, PressOutcome::kWrong),
                 Press(kF, kRShift, kF, kRShift, 200, PressOutcome::kRight),
                 Press(kA, kNone, kS, kNone, 250, PressOutcome::kWrong),
                 Press(kA, kNone, kA, kNone, 0, PressOutcome::kBackspace),
                 Press(kF, kNone, kF, kNone, 100, PressOutcome::kRight)};
  return run;
}

// Gives the first column of the first row, or -1 when the file cannot be opened, the query does
// not compile or no row comes back. A missing table therefore cannot pass for a count of 0.
int Count(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Read only, so that looking at a store neither creates a file nor brings its schema up to date.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int(stmt, 0);
  // After a failed prepare the statement is still null, which sqlite3_finalize accepts; a handle
  // has to be closed even when its open failed.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a
// function with a result cannot do. On failure the caller gets an empty list. Callers that pass
// false look only at the number of runs.
std::vector<StoredRun> ReadRuns(const std::string& path, bool with_keys = true) {
  Status status;
  std::unique_ptr<Store> store = Store::Open(path, Store::Access::kRead, 1000, status);
  EXPECT_TRUE(store) << status.reason;
  std::vector<StoredRun> runs;
  if (store) {
    EXPECT_TRUE(store->Runs(with_keys, runs, status)) << status.reason;
  }
  return runs;
}

TEST(KeyTally, SumsPressesPerKeyAndModifierSetAndKeepsWhatWasPressedInstead) {
  const RunTally tally = TallyPresses(SampleRun().presses);
  // A wrong press is filed under the key and modifiers that were required, so the F struck with
  // the left Shift joins the later right one under mods 2: two presses, one error.
  ASSERT_EQ(tally.keys.size(), 4u);
  // Ordered by key, then modifiers: F, F with right Shift, A, J.
  const std::vector<std::tuple<int, int, int, int, int>> expected = {
      {kF, 0, 2, 0, 500}, {kF, 2, 2, 1, 700}, {kA, 0, 1, 1, 250}, {kJ, 0, 1, 0, 300}};
  std::vector<std::tuple<int, int, int, int, int>> got;
  for (const KeyTally& k : tally.keys) got.emplace_back(k.key, k.mods, k.presses, k.errors, k.milliseconds);
  // Both lists are sorted before they are compared, so the test holds whatever order TallyPresses
  // returns its keys in.
  std::sort(got.begin(), got.end());
  std::vector<std::tuple<int, int, int, int, int>> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(got, sorted);
  ASSERT_EQ(tally.wrong.size(), 2u);
  // The step back adds to this counter alone: A stays at one press, one error and 250 ms.
  EXPECT_EQ(tally.backspaces, 1u);
  for (const WrongPress& w : tally.wrong) {
    if (w.key == kF) {
      // The wrong press keeps what was struck, bits 1, beside the bits 2 that were required;
      // KindOf needs both to see that only the side differs.
      EXPECT_EQ(w.pressedMods, ModifierBits(kLShift));
      EXPECT_EQ(KindOf(w), MistakeKind::kWrongShiftSide);
    } else {
      EXPECT_EQ(w.pressedKey, kS);
      EXPECT_EQ(KindOf(w), MistakeKind::kWrongKey);
    }
  }
}

TEST(KeyTally, TellsTheKindsOfMistakeApart) {
  const auto b = [](ModifierFlags f) { return ModifierBits(f); };
  const struct {
    // The fields run: required key, its modifier bits, pressed key, its modifier bits, count. A
    // different key decides first, so S with the right Shift answered by W with the left is
    // kWrongKey. With the same key, one Shift or Alt swapped for its twin is a wrong side; a
    // missing, extra or doubled modifier is kModifiers.
    WrongPress wrong;
    MistakeKind kind;
  } cases[] = {
      {{kF, b(kRShift), kF, b(kLShift), 1}, MistakeKind::kWrongShiftSide},
      {{kJ, b(kLShift), kJ, b(kRShift), 1}, MistakeKind::kWrongShiftSide},
      {{kA, b(kRAlt), kA, b(kLAlt), 1}, MistakeKind::kWrongAltSide},
      {{kA, b(kRAlt), kA, b(kNone), 1}, MistakeKind::kModifiers},
      {{kA, b(kNone), kA, b(kLShift), 1}, MistakeKind::kModifiers},
      {{kF, b(kRShift), kF, b({.LeftShift = true, .RightShift = true}), 1}, MistakeKind::kModifiers},
      {{kS, b(kNone), kW, b(kNone), 1}, MistakeKind::kWrongKey},
      {{kS, b(kRShift), kW, b(kLShift), 1}, MistakeKind::kWrongKey},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KindOf(c.wrong), c.kind) << int(c.wrong.mods) << " " << int(c.wrong.pressedMods);
  // Four flags make sixteen sets, 0 to 15; each has to survive the way to flags and back, since
  // stores keep modifiers as these bits.
  for (std::uint8_t bits = 0; bits < 16; ++bits) EXPECT_EQ(ModifierBits(ModifierFlagsOf(bits)), bits);
}

TEST(HistoryStore, KeepsARunWithItsKeysAndTotalsAndSkipsARunItHolds) {
  TempDir dir;
  const std::string path = dir.File(kStoreName);
  RunRecord sample = SampleRun();
  // Set apart from SampleRun's defaults so that the altRule text read back, "right-alt", shows the
  // setting was carried through the store.
  sample.polishLetters = PolishLetterAlt::kRightAlt;
  const StoredRun run = MakeStoredRun(sample, 1'800'000'000);
  {
    // The block ends the store's life before the file is opened again below, so what follows reads
    // from disk and not from the writer's connection.
    Status status;
    std::unique_ptr<Store> store = Store::Open(path, Store::Access::kWrite, 1000, status);
    ASSERT_TRUE(store) << status.reason;
    EXPECT_EQ(store->Version(), kSchemaVersion);
    ASSERT_TRUE(store->Add(run, status)) << status.reason;
    // Starts at 9 so that the 0 expected afterwards must have been written by Add. Offering a run
    // already held is a success with nothing added, not a failure.
    std::size_t added = 9;
    ASSERT_TRUE(store->Add({run}, added, status));
    EXPECT_EQ(added, 0u);
  }
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // Write-ahead logging is recorded in the database file itself, so a fresh connection that sets
    // nothing still reports it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  const std::vector<StoredRun> runs = ReadRuns(path);
  ASSERT_EQ(runs.size(), 1u);
  const StoredRun& got = runs[0];
  EXPECT_EQ(got.uid, run.uid);
  EXPECT_EQ(got.at, 1'800'000'000);
  EXPECT_EQ(got.local, LocalTimeText(1'800'000'000));
  // The mode is stored as a number: KeyboardOnly comes back as 1.
  EXPECT_EQ(std::tie(got.lesson, got.mode, got.aborted, got.characters, got.errors, got.speed, got.precision),
            std::make_tuple(3, 1, false, 20, 2, 16, 90));
  EXPECT_EQ(got.hundredths, 1500u);
  EXPECT_EQ(got.elapsed, 1500u);
  EXPECT_EQ(got.grade, "dobry");
  EXPECT_EQ(got.altRule, "right-alt");
  EXPECT_EQ(got.tally.backspaces, 1u);
  EXPECT_EQ(got.tally.keys.size(), 4u);
  ASSERT_EQ(got.tally.wrong.size(), 2u);
  // Key 33 with mods 2 is F with the right Shift, wrong once in two presses.
  EXPECT_EQ(Count(path, "SELECT errors FROM key_totals WHERE key = 33 AND mods = 2"), 1);
  EXPECT_EQ(Count(path, "SELECT count FROM wrong_totals WHERE key = 33 AND pressed_mods = 1"), 1);
  // 2 + 2 + 1 + 1 = 6. Had the second Add counted the run again, the sum would be 12.
  EXPECT_EQ(Count(path, "SELECT sum(presses) FROM key_totals"), 6);
}

TEST(HistoryStore, AStoreOfTheFirstSchemaIsBroughtUpToDateWithItsRuns) {
  TempDir dir;
  const std::string path = dir.File(kStoreName);
  // A file as the first version wrote it.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The first migration step builds the first schema. It is run here directly and the version is
    // set by hand at the end of the inserts, so that Store sees a file of version 1 with rows in
    // it.
    ASSERT_EQ(sqlite3_exec(db, Store::MigrationSteps()[0], nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "INSERT INTO runs VALUES(1, 1700000000, '2023-11-14 23:13:20', 5, 1, 0, 40, 3, 2400, 20, "
            "93, 'dobry', 1);"
            "INSERT INTO runs VALUES(2, 1700000100, '2023-11-14 23:15:00', 5, 1, 1, 0, 0, 0, 0, 0, '', 1);"
            "INSERT INTO key_stats VALUES(1, 33, 0, 30, 2, 6000);"
            "INSERT INTO key_stats VALUES(1, 36, 2, 10, 1, 3000);"
            "INSERT INTO wrong_presses VALUES(1, 36, 2, 36, 1, 1);"
            "PRAGMA user_version = 1;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the copy is made, so that the copied file holds all the rows and no connection
    // is open on it.
    sqlite3_close(db);
  }
  std::filesystem::copy_file(path, dir.File("copy.sqlite"));
  // Read only: brought up to date in memory, the file left as it is.
  const std::vector<StoredRun> read = ReadRuns(dir.File("copy.sqlite"));
  ASSERT_EQ(read.size(), 2u);
  // The two runs were read, yet the version on disk is still 1.
  EXPECT_EQ(Count(dir.File("copy.sqlite"), "PRAGMA user_version"), 1);
  // Opened to write: the file itself.
  Status status;
  std::unique_ptr<Store> store = Store::Open(path, Store::Access::kWrite, 1000, status);
  ASSERT_TRUE(store) << status.reason;
  EXPECT_EQ(store->Version(), kSchemaVersion);
  // A new run goes in after the update, to show that new rows and old ones share the same totals.
  ASSERT_TRUE(store->Add(MakeStoredRun(SampleRun(), 1'800'000'000), status)) << status.reason;
  // Closes the writer, so the checks below see what reached the file.
  store.reset();
  const std::vector<StoredRun> runs = ReadRuns(path);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(std::tie(runs[0].lesson, runs[0].characters, runs[0].errors, runs[0].speed, runs[0].precision),
            std::make_tuple(5, 40, 3, 20, 93));
  // The old row's 2400 hundredths are taken as its elapsed time.
  EXPECT_EQ(runs[0].elapsed, 2400u);
  EXPECT_TRUE(runs[1].aborted);
  // The old rows were inserted without a uid; the update has to give them one, and the two must
  // differ.
  EXPECT_FALSE(runs[0].uid.empty());
  EXPECT_NE(runs[0].uid, runs[1].uid);
  ASSERT_EQ(runs[0].tally.keys.size(), 2u);
  ASSERT_EQ(runs[0].tally.wrong.size(), 1u);
  // J was wanted with modifier bits 2 and struck with bits 1, so the old row must still read as a
  // wrong Shift side.
  EXPECT_EQ(KindOf(runs[0].tally.wrong[0]), MistakeKind::kWrongShiftSide);
  // The totals hold the old runs' keys and the new run's.
  EXPECT_EQ(Count(path, "SELECT presses FROM key_totals WHERE key = 33 AND mods = 0"), 32);
  // Only the old run has a wrong J; the new run's mistakes are filed under F and A.
  EXPECT_EQ(Count(path, "SELECT count FROM wrong_totals WHERE key = 36"), 1);
}

TEST(HistoryStore, AFileOfANewerProgramIsLeftAsItIs) {
  TempDir dir;
  const std::string path = dir.File(kStoreName);
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Version 99 stands for a schema later than kSchemaVersion; the table lets the test see that
    // the contents stay as well.
    sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::vector<std::string> said;
  {
    Recorder recorder({.folder = dir.Path().string() + "/",
                       .background = false,
                       .say = [&](const std::string& text) { said.push_back(text); }});
    recorder.Record(SampleRun());
    recorder.Record(SampleRun());
  }
  // Two runs were refused but the message came once: a recorder does not repeat itself for each
  // run.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("a newer version of the program"), std::string::npos) << said[0];
  EXPECT_EQ(Count(path, "PRAGMA user_version"), 99);
  // An empty table gives 0; if it had been dropped or the file replaced, the query would fail and
  // Count would give -1.
  EXPECT_EQ(Count(path, "SELECT count(*) FROM future"), 0);
}

TEST(HistoryRecorder, ADamagedStoreIsMovedAsideAndANewOneBegun) {
  for (const std::string damage : {"garbage", "torn"}) {
    SCOPED_TRACE(damage);
    TempDir dir;
    const std::string path = dir.File(kStoreName);
    if (damage == "garbage") {
      // No SQLite header at all, so the file is not recognised as a database.
      dir.Write(kStoreName, std::string(5000, 'x'));
    } else {
      // A real store whose pages past the header are overwritten.
      {
        Status status;
        std::unique_ptr<Store> store = Store::Open(path, Store::Access::kWrite, 1000, status);
        for (int i = 0; i < 50; ++i) store->Add(MakeStoredRun(SampleRun(), 1'800'000'000 + i), status);
        // Moves the write-ahead log into the main file and empties the log. Otherwise good copies
        // of the pages could still be read from the log and would hide the damage made below.
        sqlite3_exec(store->Handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
      }
      // Opened for both reading and writing, because a stream opened for output alone would
      // truncate the file.
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      // The first 4096 bytes, with SQLite's header, stay whole; the noise covers bytes 4096 to
      // 16383. The file still looks like a database until its later pages are read.
      file.seekp(4096);
      const std::string noise(3 * 4096, '\x5a');
      file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    std::vector<std::string> said;
    // The recorder gets this fixed clock, so the date in the name of the file moved aside can be
    // worked out here, in local time as well.
    const std::time_t now = 1'800'000'000;
    {
      Recorder recorder({.folder = dir.Path().string() + "/",
                         .clock = [&] { return now; },
                         .say = [&](const std::string& text) { said.push_back(text); }});
      recorder.Record(SampleRun());
      recorder.Flush();
      recorder.Record(SampleRun());
    }
    // The recorder is gone by now, its block having ended, so the messages and the file are final.
    ASSERT_EQ(said.size(), 1u);
    char date[16];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    const std::string aside = path + ".uszkodzony-" + date;
    EXPECT_NE(said[0].find(aside), std::string::npos) << said[0];
    EXPECT_TRUE(std::filesystem::exists(aside));
    // Both runs are in the new store, the one that met the damage included.
    EXPECT_EQ(ReadRuns(path).size(), 2u);
    // A second damaged file the same day takes the next name.
    dir.Write(kStoreName, std::string(5000, 'y'));
    EXPECT_EQ(MoveAside(path, now), aside + "-2");
  }
}

TEST(HistoryRecorder, AStoreThatCannotBeOpenedIsSaidOnceAndTheRunsWait) {
  TempDir dir;
  std::vector<std::string> said;
  // The folder does not exist yet. The closing slash is needed because the store's path is made by
  // plain joining, as in folder + kStoreName.
  const std::string folder = dir.Path().string() + "/nie-ma/";
  {
    Recorder recorder({.folder = folder, .background = false, .say = [&](const std::string& text) {
                         said.push_back(text);
                       }});
    recorder.Record(SampleRun());
    recorder.Record(SampleRun());
    // The folder appears: the runs kept back land with the next.
    std::filesystem::create_directory(folder);
    recorder.Record(SampleRun());
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("cannot save the history"), std::string::npos) << said[0];
  // Two runs that waited and the one recorded after the folder appeared: 2 + 1 = 3.
  EXPECT_EQ(ReadRuns(folder + kStoreName).size(), 3u);
}

TEST(HistoryRecorder, AStoreLockedForLongIsSaidAndTheRunLandsWithTheNext) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  {
    // A recorder of its own, closed at the end of the block, makes the store and leaves one run in
    // it.
    Recorder first({.folder = folder, .background = false});
    first.Record(SampleRun());
  }
  // Another program holds the store's write lock for longer than the recorder waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((folder + kStoreName).c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, without waiting for a first write, so the recorder
  // below is sure to find it held.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::string> said;
  {
    Recorder recorder({.folder = folder, .background = false, .busy_ms = 200,
                       .say = [&](const std::string& text) { said.push_back(text); }});
    const auto begin = std::chrono::steady_clock::now();
    recorder.Record(SampleRun());
    // The wait is set to 200 ms; two seconds leave room for a slow machine and still catch a
    // recorder that waits on without end.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    recorder.Record(SampleRun());
    // Gives up the write lock while the recorder still holds its two runs in memory.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    recorder.Record(SampleRun());  // the two kept back land with it
  }
  sqlite3_close(other);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("another program holds the file"), std::string::npos) << said[0];
  // One run from the first recorder, two kept back and the last: 1 + 2 + 1 = 4.
  EXPECT_EQ(ReadRuns(folder + kStoreName, false).size(), 4u);
}

TEST(HistoryRecorder, AFolderOthersMayWriteToGetsNoStore) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);  // 0777, no sticky bit
  std::vector<std::string> said;
  {
    Recorder recorder({.folder = folder, .background = false,
                       .say = [&](const std::string& text) { said.push_back(text); }});
    recorder.Record(SampleRun());
    recorder.Record(SampleRun());
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("other users can write to the folder"), std::string::npos) << said[0];
  // The test's own user could write here, so the missing file comes from the folder's mode and not
  // from a failed write.
  EXPECT_FALSE(std::filesystem::exists(folder + kStoreName));
}

// Runs count runs through a recorder of its own in a child process; returns its pid.
pid_t RecordInChild(const std::string& folder, int count, int report_fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  {
    // With a pipe to report on, the recorder writes in the foreground, so a run is committed
    // before its byte is sent. Without one (-1) it writes in the background.
    Recorder recorder({.folder = folder, .background = report_fd < 0, .busy_ms = 5000});
    for (int i = 0; i < count; ++i) {
      RunRecord run = SampleRun();
      // Lessons go round from 1 to 35: i = 34 gives 35 and i = 35 gives 1 again.
      run.lesson = 1 + i % 35;
      recorder.Record(run);
      if (report_fd >= 0) {
        const char byte = 'x';
        if (write(report_fd, &byte, 1) != 1) _exit(3);
      }
    }
  }
  // Leaves without running the exit handlers and static destructors copied from the test process.
  // It runs no local destructors either, so the block above has to end first for the recorder to
  // finish its writes.
  _exit(0);
}

TEST(HistoryRecorder, TwoProcessesRecordingAtOnceBothLand) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  // Both children are started before either is waited for, so that their writes overlap; the
  // parent opens the store only once both have ended.
  const pid_t first = RecordInChild(folder, 150, -1);
  const pid_t second = RecordInChild(folder, 150, -1);
  for (const pid_t pid : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ReadRuns(folder + kStoreName, false).size(), 300u);
  // Each run adds six presses, so 1800 in all; an update of the totals lost between the two
  // processes would show here even with all 300 runs present.
  EXPECT_EQ(Count(folder + kStoreName, "SELECT sum(presses) FROM key_totals"), 300 * 6);
}

TEST(HistoryRecorder, AWriterKilledInTheMiddleLeavesAStoreThatOpensWithEveryEarlierRun) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Written one at a time: each byte on the pipe is a run committed.
  const pid_t child = RecordInChild(folder, 1'000'000, pipe_fds[1]);
  // The parent's copy of the write end has to go, or the reads below would never see the end of
  // the pipe after the child's death.
  close(pipe_fds[1]);
  int committed = 0;
  char buffer[64];
  // One read may take up to 64 bytes, so the count can pass 300. The child has a million runs to
  // record and is still at work when the loop ends.
  while (committed < 300) {
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    // 0 would mean that the child ended early, -1 that the read failed.
    ASSERT_GT(got, 0);
    committed += static_cast<int>(got);
  }
  // SIGKILL cannot be caught, so the child gets no chance to close the store or tidy up.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone, and its file locks with it, before the store is opened.
  waitpid(child, &status, 0);
  while (read(pipe_fds[0], buffer, sizeof buffer) > 0) committed += 0;  // the pipe drained
  close(pipe_fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(
      Count(folder + kStoreName, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"),
      1);
  const std::vector<StoredRun> runs = ReadRuns(folder + kStoreName);
  // Only a lower bound: bytes drained after the kill are not counted, and a run may be committed
  // without its byte having been sent.
  EXPECT_GE(static_cast<int>(runs.size()), committed);
  // Every run whole: its keys with it, the totals agreeing with the runs.
  for (const StoredRun& run : runs) ASSERT_EQ(run.tally.keys.size(), 4u);
  EXPECT_EQ(Count(folder + kStoreName, "SELECT sum(presses) FROM key_totals"),
            static_cast<int>(runs.size()) * 6);
  // And it takes further runs.
  Recorder recorder({.folder = folder, .background = false});
  recorder.Record(SampleRun());
  // Read while the recorder is still open; it writes in the foreground, so the run is in the file
  // once Record returns.
  EXPECT_EQ(ReadRuns(folder + kStoreName, false).size(), runs.size() + 1);
}

}  // namespace
}  // namespace tasto::history
