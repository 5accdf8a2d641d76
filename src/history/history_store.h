// The learner's history: one SQLite file, historia.sqlite, in the program's folder. A row a
// run (when, which lesson, the figures of its results page or that it was left with Esc)
// and, a run, one row per key and modifier set asked for (presses, errors, their time) and
// one per kind of wrong press (what was pressed instead). Totals per key over all runs are
// kept beside them as runs are added, so that a report of years of practice reads a few
// hundred rows rather than every run's.
//
// The file carries its schema's version (PRAGMA user_version); a file of an older version is
// brought up to date, step by step from the first, as it is opened for writing (a store
// opened only for reading is brought up to date in memory). It is kept in WAL mode, so that
// readers never hold back a writer, and every open waits for a lock for a while rather than
// failing at once, so that two copies of the program both record.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "history/stored_run.h"

struct sqlite3;

namespace tasto::history {

inline constexpr int kSchemaVersion = 2;

enum class Failure {
  kNone,
  kCannotOpen,  // no such folder, not a file, no permission to make it
  kReadOnly,
  kFull,
  kBusy,     // locked by another process for longer than the wait
  kCorrupt,  // not a database, or a damaged one
  kTooNew,   // written by a newer program: left as it is
  kOther,
};

struct Status {
  Failure failure = Failure::kNone;
  std::string reason;  // SQLite's words, or ours
  bool ok() const { return failure == Failure::kNone; }
};

// Key totals over all runs.
struct KeyTotal {
  std::uint8_t key = 0, mods = 0;
  std::uint64_t presses = 0, errors = 0, milliseconds = 0;
};

class Store {
 public:
  enum class Access { kWrite, kRead };
  // Opens (for kWrite, creates) the store at path, waiting up to busy_ms for a lock. On a
  // failure, nothing and status says why.
  static std::unique_ptr<Store> Open(const std::string& path, Access access, int busy_ms, Status& status);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Adds runs in one transaction; a run whose uid the store holds is skipped. The number
  // added in added.
  bool Add(const std::vector<StoredRun>& runs, std::size_t& added, Status& status);
  bool Add(const StoredRun& run, Status& status);

  // Every run in the order they ended; with_keys also their key rows.
  bool Runs(bool with_keys, std::vector<StoredRun>& runs, Status& status);
  bool KeyTotals(std::vector<KeyTotal>& totals, Status& status);
  // Wrong presses summed over all runs.
  bool WrongTotals(std::vector<WrongPress>& totals, Status& status);

  int Version();
  sqlite3* Handle() { return db_; }

  // The steps from one version to the next: step i takes a store from version i to i + 1
  // (step 0 makes the first schema in an empty file).
  static const std::vector<const char*>& MigrationSteps();

 private:
  explicit Store(sqlite3* db) : db_(db) {}
  static std::unique_ptr<Store> OpenOnce(const std::string& path, Access access, int busy_ms, Status& status);
  bool Migrate(Status& status);
  sqlite3* db_ = nullptr;
};

}  // namespace tasto::history
