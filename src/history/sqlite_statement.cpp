/*
 * Turns a SQLite result code into the stores' own kind of failure, with the handle's message or,
 * without a handle, SQLite's general text for the code.
 */
#include "history/sqlite_statement.h"

namespace tasto::history {

Status StatusOf(sqlite3* db, int code) {
  Status status;
  status.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // The low byte is the primary code: the extended code 517 (SQLITE_BUSY_SNAPSHOT) gives 5,
  // SQLITE_BUSY, and so still counts as busy.
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: status.failure = Failure::kOther; break;
    case SQLITE_CANTOPEN: status.failure = Failure::kCannotOpen; break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: status.failure = Failure::kReadOnly; break;
    case SQLITE_FULL: status.failure = Failure::kFull; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: status.failure = Failure::kBusy; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: status.failure = Failure::kCorrupt; break;
    default: status.failure = Failure::kOther; break;
  }
  return status;
}

}  // namespace tasto::history
