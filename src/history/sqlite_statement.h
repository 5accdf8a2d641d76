// What the stores on SQLite share: a prepared statement that finalizes itself, a statement
// run for its effect, and SQLite's result codes told as the stores' failures.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "history/history_store.h"

namespace tasto::history {

// The failure of SQLite's result code with the handle's message.
Status StatusOf(sqlite3* db, int code);

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return code_ == SQLITE_OK; }
  int code() const { return code_; }
  Statement& Bind(int i, std::int64_t value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  Statement& Bind(int i, const std::string& text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error; a statement that did not compile answers its
  // compiler's error without being run.
  int Step() {
    return code_ = ok() || code_ == SQLITE_ROW || code_ == SQLITE_DONE ? sqlite3_step(stmt_) : code_;
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_;
};

// Runs sql (one or more statements); false with status on a failure.
inline bool Exec(sqlite3* db, const char* sql, Status& status) {
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return true;
  status = StatusOf(db, code);
  return false;
}

}  // namespace tasto::history
