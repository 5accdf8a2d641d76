/*
 * Keeps runs and their per-key figures in an SQLite file, with the tables brought up to the
 * current schema on opening. Open repeats OpenOnce while the file is busy; OpenOnce reads the
 * version, then migrates an older file in place when writing, or a copy in memory when reading, so
 * the query methods can count on the newest tables. Add writes a batch in one transaction, and
 * triggers of the second schema keep the totals that KeyTotals and WrongTotals read. Failures come
 * back as a false or null result with the reason in Status.
 */
#include "history/history_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "history/sqlite_statement.h"

namespace tasto::history {
namespace {

// The step from an empty file (version 0) to version 1. Files of version 1 exist with these
// tables, so a change of layout belongs in a further step, not here. Both detail tables begin
// their primary key with the run, which lets Runs read them in run order.
const char* const kFirstSchema = R"sql(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  local TEXT NOT NULL,
  lesson INTEGER NOT NULL,
  mode INTEGER NOT NULL,
  aborted INTEGER NOT NULL,
  characters INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  hundredths INTEGER NOT NULL,
  speed INTEGER NOT NULL,
  precision INTEGER NOT NULL,
  grade TEXT NOT NULL,
  polish INTEGER NOT NULL);
CREATE TABLE key_stats(
  run INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  key INTEGER NOT NULL,
  mods INTEGER NOT NULL,
  presses INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  ms INTEGER NOT NULL,
  PRIMARY KEY(run, key, mods)) WITHOUT ROWID;
CREATE TABLE wrong_presses(
  run INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  key INTEGER NOT NULL,
  mods INTEGER NOT NULL,
  pressed_key INTEGER NOT NULL,
  pressed_mods INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(run, key, mods, pressed_key, pressed_mods)) WITHOUT ROWID;
)sql";

// Version 2: a run's uid (runs of version 1 get one made of their figures), the Alt rule,
// the time of aborted runs, the steps back; totals per key kept by triggers.
const char* const kSecondSchema = R"sql(
ALTER TABLE runs ADD COLUMN uid TEXT;
UPDATE runs SET uid = printf('v1-%d-%d-%d-%d-%d-%d', at, lesson, mode, hundredths, characters, errors);
CREATE UNIQUE INDEX runs_uid ON runs(uid);
ALTER TABLE runs ADD COLUMN alt_rule TEXT NOT NULL DEFAULT '';
ALTER TABLE runs ADD COLUMN elapsed INTEGER NOT NULL DEFAULT 0;
UPDATE runs SET elapsed = hundredths;
ALTER TABLE runs ADD COLUMN backspaces INTEGER NOT NULL DEFAULT 0;
CREATE TABLE key_totals(
  key INTEGER NOT NULL, mods INTEGER NOT NULL,
  presses INTEGER NOT NULL, errors INTEGER NOT NULL, ms INTEGER NOT NULL,
  PRIMARY KEY(key, mods)) WITHOUT ROWID;
INSERT INTO key_totals SELECT key, mods, sum(presses), sum(errors), sum(ms) FROM key_stats GROUP BY key, mods;
CREATE TABLE wrong_totals(
  key INTEGER NOT NULL, mods INTEGER NOT NULL, pressed_key INTEGER NOT NULL, pressed_mods INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(key, mods, pressed_key, pressed_mods)) WITHOUT ROWID;
INSERT INTO wrong_totals SELECT key, mods, pressed_key, pressed_mods, sum(count) FROM wrong_presses
  GROUP BY key, mods, pressed_key, pressed_mods;
CREATE TRIGGER key_stats_total AFTER INSERT ON key_stats BEGIN
  INSERT INTO key_totals VALUES(new.key, new.mods, new.presses, new.errors, new.ms)
    ON CONFLICT(key, mods) DO UPDATE SET presses = presses + excluded.presses,
      errors = errors + excluded.errors, ms = ms + excluded.ms;
END;
CREATE TRIGGER wrong_presses_total AFTER INSERT ON wrong_presses BEGIN
  INSERT INTO wrong_totals VALUES(new.key, new.mods, new.pressed_key, new.pressed_mods, new.count)
    ON CONFLICT(key, mods, pressed_key, pressed_mods) DO UPDATE SET count = count + excluded.count;
END;
)sql";

// A path as the path of a file: URI, its reserved characters escaped.
std::string UriPath(const std::string& path) {
  // A bare '?' would start the URI's parameters and a '#' would cut the path off. For example
  // "/a#1/100%" becomes "/a%231/100%25".
  std::string out;
  // Read as unsigned, the bytes of UTF-8 letters are above 0x7F and pass unchanged; as negative
  // chars they would fall under the 0x20 test.
  for (const unsigned char c : path) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      // Room for '%', two hex digits and the ending null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The version of the open file, or -1 with status set.
int ReadVersion(sqlite3* db, Status& status) {
  // A file just created answers 0, which is why failure needs a value of its own, -1. Opening a
  // database does not yet read it, so a file that is no database at all shows itself here at the
  // earliest.
  Statement version(db, "PRAGMA user_version");
  if (!version.ok() || version.Step() != SQLITE_ROW) {
    status = StatusOf(db, version.code());
    return -1;
  }
  return static_cast<int>(version.Int(0));
}

}  // namespace

const std::vector<const char*>& Store::MigrationSteps() {
  // The step at index n takes a file from version n to n + 1, so new steps go at the end and
  // kSchemaVersion rises with them. A file of version 1 runs only kSecondSchema. That step fills
  // the totals from the existing rows before it creates the triggers, so no row is counted twice.
  static const std::vector<const char*> steps = {kFirstSchema, kSecondSchema};
  return steps;
}

std::unique_ptr<Store> Store::Open(const std::string& path, Access access, int busy_ms, Status& status) {
  // A file that another copy is making, or turning to WAL mode, answers busy without waiting
  // on the lock: tried again until the wait is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_ms);
  for (;;) {
    // busy_ms also serves as the lock wait inside each try, so a try begun just before the
    // deadline can make the whole call last longer than busy_ms. With 0 there is a single try.
    std::unique_ptr<Store> store = OpenOnce(path, access, busy_ms, status);
    // Only a busy file is worth another try; other failures return at once. A success after a busy
    // try does not clear status, so callers must go by the returned pointer.
    if (store || status.failure != Failure::kBusy || std::chrono::steady_clock::now() >= deadline)
      return store;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::unique_ptr<Store> Store::OpenOnce(const std::string& path, Access access, int busy_ms, Status& status) {
  sqlite3* db = nullptr;
  const bool write = access == Access::kWrite;
  const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  // NOMUTEX leaves out SQLite's own locking of the connection: one store must not be used by two
  // threads at the same time.
  int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails, and the message lives in it: it is
    // read first, then the handle closed. Closing a null handle does nothing.
    status = StatusOf(db, code);
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns the connection, so each early return closes it.
  std::unique_ptr<Store> store(new Store(db));
  sqlite3_busy_timeout(db, busy_ms);
  // Error codes now carry detail above their low eight bits, so a comparison with a plain error
  // such as SQLITE_BUSY would have to mask them.
  sqlite3_extended_result_codes(db, 1);
#ifdef __EMSCRIPTEN__
  // The page's file system has no shared memory: a connection keeps the WAL index in its own
  // memory, holding the file while it is open (the page's history opens it for each use).
  if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE", status)) return nullptr;
#endif
  int version = ReadVersion(db, status);
  // A reader proves it can read the schema (the version alone comes from the file's header,
  // which needs no WAL index).
  if (version >= 0 && !write && !Exec(db, "SELECT count(*) FROM sqlite_master", status)) version = -1;
  if (version < 0 && !write &&
      (status.failure == Failure::kCannotOpen || status.failure == Failure::kReadOnly)) {
    // A store in WAL mode in a folder the reader may not write to (a learner's folder a
    // teacher reads): without its shared-memory file it is read as a file that nothing
    // changes meanwhile.
    store.reset();
    // The old handle died with the store; the second open fills this variable anew.
    db = nullptr;
    // immutable=1 tells SQLite to take no locks and look for no changes or WAL, so runs that are
    // still only in the WAL are not seen this way.
    code = sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the code is checked, so that a failed open is closed as well.
    store.reset(new Store(db));
    if (code != SQLITE_OK) {
      status = StatusOf(db, code);
      return nullptr;
    }
    // Drops the failure of the first open, which would otherwise stay beside a good version.
    status = {};
    version = ReadVersion(db, status);
  }
  if (version < 0) return nullptr;
  // A newer file is refused to readers as well, since its tables may differ from what the queries
  // here expect. This comes before anything is written to it.
  if (version > kSchemaVersion) {
    status = {Failure::kTooNew, "schema version " + std::to_string(version)};
    return nullptr;
  }
  if (write) {
    {
      // WAL mode is stored in the file, so usually the query alone is enough. Setting it needs the
      // file to itself and could meet another connection's lock, so it is done only when missing.
      // The inner scope ends the query's statement before the mode is changed.
      bool in_wal = false;
      {
        Statement mode(db, "PRAGMA journal_mode");
        in_wal = mode.ok() && mode.Step() == SQLITE_ROW && mode.Text(0) == "wal";
      }
      if (!in_wal) {
        Statement wal(db, "PRAGMA journal_mode=WAL");
        if (!wal.ok() || wal.Step() != SQLITE_ROW) {
          status = StatusOf(db, wal.code());
          return nullptr;
        }
      }
    }
    // Both settings belong to the connection, not the file, so each open makes them. They must
    // come before Migrate: SQLite ignores foreign_keys inside a transaction.
    if (!Exec(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", status)) return nullptr;
    if (version < kSchemaVersion && !store->Migrate(status)) return nullptr;
    return store;
  }
  if (version < kSchemaVersion) {
    // A store of an older version, read only: its copy in memory is brought up to date.
    sqlite3* memory = nullptr;
    sqlite3_open(":memory:", &memory);
    std::unique_ptr<Store> copy(new Store(memory));
    // Copies the whole database, its user_version included, so Migrate finds the old version in
    // the copy and runs the steps still due. The file itself is not changed.
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", db, "main");
    if (!backup) {
      status = StatusOf(memory, sqlite3_errcode(memory));
      return nullptr;
    }
    code = sqlite3_backup_step(backup, -1);
    // Finished before Migrate, because the target of a backup must not be used while the backup is
    // open.
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
      status = StatusOf(db, code);
      return nullptr;
    }
    if (!copy->Migrate(status)) return nullptr;
    // The copy is returned and the file's connection closes with store: runs written to the file
    // later do not appear in it.
    return copy;
  }
  return store;
}

// sqlite3_close refuses while statements are open, so a Statement must not outlive its store. The
// ones here are locals of the methods that use them.
Store::~Store() { sqlite3_close(db_); }

// Gives -1 when the version cannot be read; the reason is dropped.
int Store::Version() {
  Status ignored;
  return ReadVersion(db_, ignored);
}

// All steps and the new version number go into one transaction: a failure halfway leaves the file
// at its old version with its old tables.
bool Store::Migrate(Status& status) {
  // The version is read again under the write lock: another copy may have just done it.
  if (!Exec(db_, "BEGIN IMMEDIATE", status)) return false;
  int version = ReadVersion(db_, status);
  const std::vector<const char*>& steps = MigrationSteps();
  bool ok = version >= 0;
  // When another program has migrated the file in the meantime, version is already current and no
  // step runs.
  for (; ok && version < kSchemaVersion; ++version) ok = Exec(db_, steps[version], status);
  if (ok) {
    const std::string set = "PRAGMA user_version=" + std::to_string(version);
    ok = Exec(db_, set.c_str(), status);
  }
  if (ok) ok = Exec(db_, "COMMIT", status);
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

// True also when the run was held already; use the other overload to learn whether it was new.
bool Store::Add(const StoredRun& run, Status& status) {
  std::size_t added = 0;
  return Add(std::vector<StoredRun>{run}, added, status);
}

// All or nothing: one failure undoes the whole batch. A run whose uid is already in the table is
// passed over, so the same batch may be offered again. Of three runs with one held, added becomes
// 2.
bool Store::Add(const std::vector<StoredRun>& runs, std::size_t& added, Status& status) {
  added = 0;
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
  // not in the middle of the batch.
  if (!Exec(db_, "BEGIN IMMEDIATE", status)) return false;
  Statement insert(db_,
                   "INSERT OR IGNORE INTO runs(uid, at, local, lesson, mode, aborted, characters, errors, "
                   "hundredths, speed, precision, grade, polish, alt_rule, elapsed, backspaces) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  Statement key(db_, "INSERT INTO key_stats VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  Statement wrong(db_, "INSERT INTO wrong_presses VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // The first statement that failed to prepare decides the code; the loop then does not start and
  // the failure path below rolls back.
  int code = !insert.ok() ? insert.code() : !key.ok() ? key.code() : !wrong.ok() ? wrong.code() : SQLITE_OK;
  for (std::size_t r = 0; code == SQLITE_OK && r < runs.size(); ++r) {
    const StoredRun& run = runs[r];
    insert.Bind(1, run.uid).Bind(2, run.at).Bind(3, run.local).Bind(4, run.lesson).Bind(5, run.mode);
    insert.Bind(6, run.aborted).Bind(7, run.characters).Bind(8, run.errors).Bind(9, run.hundredths);
    insert.Bind(10, run.speed).Bind(11, run.precision).Bind(12, run.grade).Bind(13, run.polish);
    insert.Bind(14, run.altRule).Bind(15, run.elapsed).Bind(16, run.tally.backspaces);
    code = insert.Step();
    // Reset at once, so the statement can be bound for the next run and is not left open at the
    // COMMIT.
    insert.Reset();
    if (code != SQLITE_DONE) break;
    code = SQLITE_OK;
    // OR IGNORE turns a uid that is already there into a success with no row changed. Going on
    // would attach the key rows to the id of some earlier insert.
    if (sqlite3_changes(db_) == 0) continue;  // held already
    ++added;
    // Taken right after the insert, as the rows below refer to it.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    for (const KeyTally& k : run.tally.keys) {
      key.Bind(1, id)
          .Bind(2, k.key)
          .Bind(3, k.mods)
          .Bind(4, k.presses)
          .Bind(5, k.errors)
          .Bind(6, k.milliseconds);
      // A plain INSERT: two tallies of the same key and mods in one run break the primary key and
      // undo the batch. The trigger adds each row to key_totals in the same transaction, so the
      // totals roll back with it.
      code = key.Step();
      key.Reset();
      if (code != SQLITE_DONE) break;
      code = SQLITE_OK;
    }
    for (const WrongPress& w : run.tally.wrong) {
      // Also catches a failure of the key loop above, whose break leaves only that loop.
      if (code != SQLITE_OK) break;
      wrong.Bind(1, id)
          .Bind(2, w.key)
          .Bind(3, w.mods)
          .Bind(4, w.pressedKey)
          .Bind(5, w.pressedMods)
          .Bind(6, w.count);
      code = wrong.Step();
      wrong.Reset();
      if (code == SQLITE_DONE) code = SQLITE_OK;
    }
  }
  if (code == SQLITE_OK) {
    code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
#ifdef __EMSCRIPTEN__
    // The page keeps the store's file, not its WAL, in the browser's storage.
    if (code == SQLITE_OK) sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
#endif
    if (code == SQLITE_OK) return true;
  }
  // Read before the ROLLBACK, which would replace the connection's error message with its own
  // result.
  status = StatusOf(db_, code);
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  added = 0;
  return false;
}

// Without with_keys the runs come with their steps back but with empty key and wrong-press lists.
// On failure runs is left empty, never half filled.
bool Store::Runs(bool with_keys, std::vector<StoredRun>& runs, Status& status) {
  runs.clear();
  // One read transaction, so that the runs and their keys agree.
  if (!Exec(db_, "BEGIN", status)) return false;
  Statement select(db_,
                   "SELECT id, uid, at, local, lesson, mode, aborted, characters, errors, hundredths, speed, "
                   "precision, grade, polish, alt_rule, elapsed, backspaces FROM runs ORDER BY id");
  // ids[i] is the row id of runs[i]. Ids may have gaps, so they cannot serve as positions in the
  // list.
  std::vector<std::int64_t> ids;
  int code = select.ok() ? SQLITE_OK : select.code();
  while (code == SQLITE_OK && (code = select.Step()) == SQLITE_ROW) {
    StoredRun run;
    ids.push_back(select.Int(0));
    run.uid = select.Text(1);
    run.at = select.Int(2);
    run.local = select.Text(3);
    run.lesson = static_cast<int>(select.Int(4));
    run.mode = static_cast<int>(select.Int(5));
    run.aborted = select.Int(6) != 0;
    run.characters = static_cast<int>(select.Int(7));
    run.errors = static_cast<int>(select.Int(8));
    run.hundredths = static_cast<std::uint32_t>(select.Int(9));
    run.speed = static_cast<int>(select.Int(10));
    run.precision = static_cast<int>(select.Int(11));
    run.grade = select.Text(12);
    run.polish = static_cast<int>(select.Int(13));
    run.altRule = select.Text(14);
    run.elapsed = static_cast<std::uint32_t>(select.Int(15));
    run.tally.backspaces = static_cast<std::uint32_t>(select.Int(16));
    runs.push_back(std::move(run));
    // A row counts as OK so that the loop goes on; it ends with SQLITE_DONE, turned into OK below,
    // or with an error that is kept.
    code = SQLITE_OK;
  }
  if (code == SQLITE_DONE) code = SQLITE_OK;
  if (code == SQLITE_OK && with_keys) {
    // Rows come in run order (the tables' keys begin with the run), matched to runs by a walk.
    Statement keys(db_, "SELECT run, key, mods, presses, errors, ms FROM key_stats ORDER BY run, key, mods");
    // With ids 1, 4, 7 and key rows of runs 4, 4, 7, the position goes from 0 to 1, stays, then
    // moves to 2. It never steps back, so both queries must keep their ascending order.
    std::size_t at = 0;
    code = keys.ok() ? SQLITE_OK : keys.code();
    while (code == SQLITE_OK && (code = keys.Step()) == SQLITE_ROW) {
      while (at < ids.size() && ids[at] < keys.Int(0)) ++at;
      if (at < ids.size() && ids[at] == keys.Int(0))
        runs[at].tally.keys.push_back(
            {static_cast<std::uint8_t>(keys.Int(1)), static_cast<std::uint8_t>(keys.Int(2)),
             static_cast<std::uint32_t>(keys.Int(3)), static_cast<std::uint32_t>(keys.Int(4)),
             static_cast<std::uint32_t>(keys.Int(5))});
      code = SQLITE_OK;
    }
    if (code == SQLITE_DONE) code = SQLITE_OK;
    Statement wrong(db_,
                    "SELECT run, key, mods, pressed_key, pressed_mods, count FROM wrong_presses "
                    "ORDER BY run, key, mods, pressed_key, pressed_mods");
    // The second table is walked from the first run again.
    at = 0;
    if (code == SQLITE_OK) code = wrong.ok() ? SQLITE_OK : wrong.code();
    while (code == SQLITE_OK && (code = wrong.Step()) == SQLITE_ROW) {
      while (at < ids.size() && ids[at] < wrong.Int(0)) ++at;
      if (at < ids.size() && ids[at] == wrong.Int(0))
        runs[at].tally.wrong.push_back(
            {static_cast<std::uint8_t>(wrong.Int(1)), static_cast<std::uint8_t>(wrong.Int(2)),
             static_cast<std::uint8_t>(wrong.Int(3)), static_cast<std::uint8_t>(wrong.Int(4)),
             static_cast<std::uint32_t>(wrong.Int(5))});
      code = SQLITE_OK;
    }
    if (code == SQLITE_DONE) code = SQLITE_OK;
  }
  // Ends the read transaction after a failure too; left open, it would make the next BEGIN on this
  // connection fail.
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return true;
  status = StatusOf(db_, code);
  runs.clear();
  return false;
}

// Reads the sums kept by the triggers instead of adding up all runs, one row for each pair of key
// and mods. A single query sees one state of the file, so it needs no transaction. On failure
// totals may hold the rows read so far.
bool Store::KeyTotals(std::vector<KeyTotal>& totals, Status& status) {
  totals.clear();
  Statement select(db_, "SELECT key, mods, presses, errors, ms FROM key_totals ORDER BY key, mods");
  int code = select.ok() ? SQLITE_OK : select.code();
  while (code == SQLITE_OK && (code = select.Step()) == SQLITE_ROW) {
    totals.push_back({static_cast<std::uint8_t>(select.Int(0)), static_cast<std::uint8_t>(select.Int(1)),
                      static_cast<std::uint64_t>(select.Int(2)), static_cast<std::uint64_t>(select.Int(3)),
                      static_cast<std::uint64_t>(select.Int(4))});
    code = SQLITE_OK;
  }
  if (code == SQLITE_DONE) return true;
  status = StatusOf(db_, code);
  return false;
}

// As KeyTotals, with one row for each expected key and mods paired with what was pressed instead.
bool Store::WrongTotals(std::vector<WrongPress>& totals, Status& status) {
  totals.clear();
  Statement select(db_,
                   "SELECT key, mods, pressed_key, pressed_mods, count FROM wrong_totals "
                   "ORDER BY key, mods, pressed_key, pressed_mods");
  int code = select.ok() ? SQLITE_OK : select.code();
  while (code == SQLITE_OK && (code = select.Step()) == SQLITE_ROW) {
    totals.push_back({static_cast<std::uint8_t>(select.Int(0)), static_cast<std::uint8_t>(select.Int(1)),
                      static_cast<std::uint8_t>(select.Int(2)), static_cast<std::uint8_t>(select.Int(3)),
                      static_cast<std::uint32_t>(select.Int(4))});
    code = SQLITE_OK;
  }
  // Only SQLITE_DONE means that the rows were read to the end; a failed prepare skips the loop and
  // arrives here with its own code.
  if (code == SQLITE_DONE) return true;
  status = StatusOf(db_, code);
  return false;
}

}  // namespace tasto::history
