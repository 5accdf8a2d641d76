// The class server's records in one PostgreSQL database (libpqxx): the accounts' tables
// (teachers, classes, learners, sessions) and the history's (runs, key_stats, wrong_presses,
// key_totals, wrong_totals), each row of the history's tables with the learner it belongs to.
// Both parts carry their schema's version in the table schema_versions, at the same numbers
// as on SQLite (serwer.sqlite's and each history store's PRAGMA user_version), and are brought
// up to date step by step, the steps being the SQLite ones in PostgreSQL's words.
//
// Requests share a few connections; a connection lost (the database stopped, restarted, the
// network gone) is made again by the next request that needs one. While none can be made,
// every call fails at once: a look-up throws Unavailable, a write returns false with
// Failure::kBusy. A run's commit whose answer was lost counts as failed: its resend finds its
// uid held and adds nothing.
#pragma once

#include <pqxx/connection>
#include <pqxx/transaction_base>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/server/accounts.h"
#include "app/server/run_store.h"

namespace tasto::server {

class PostgresStore final : public Accounts, public RunStore {
 public:
  // Connects to url (postgresql://…) and brings the schema up to date; null with status on a
  // failure. At most connections are open at once.
  static std::shared_ptr<PostgresStore> Open(const std::string& url, history::Status& status,
                                             std::size_t connections = 64);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  // The URL without its password.
  std::string Describe() const;

  // The steps of each part, in PostgreSQL's words: step i takes a part from version i to i + 1.
  static const std::vector<const char*>& AccountsSteps();
  static const std::vector<const char*>& HistorySteps();

  int Version() override;
  bool AddTeacher(const std::string& name, const std::string& hash, history::Status& status) override;
  std::optional<std::pair<std::int64_t, std::string>> Teacher(const std::string& name) override;
  std::string TeacherName(std::int64_t id) override;
  std::optional<ClassInfo> AddClass(std::int64_t teacher, const std::string& name,
                                    history::Status& status) override;
  std::vector<ClassInfo> Classes(std::int64_t teacher) override;
  std::optional<ClassInfo> ClassById(std::int64_t id) override;
  std::optional<ClassInfo> ClassByCode(const std::string& code) override;
  std::optional<std::pair<LearnerInfo, std::string>> Learner(std::int64_t class_id,
                                                             const std::string& name) override;
  std::optional<LearnerInfo> LearnerById(std::int64_t id) override;
  std::optional<LearnerInfo> AddLearner(std::int64_t class_id, const std::string& name,
                                        const std::string& pin_hash, history::Status& status) override;
  std::vector<LearnerInfo> Learners(std::int64_t class_id) override;
  std::string StartSession(Role role, std::int64_t subject, std::int64_t expires) override;
  std::optional<Session> FindSession(const std::string& token, std::int64_t now) override;
  void EndSession(const std::string& token) override;

  bool Make(std::int64_t learner, history::Status& status) override;
  bool Add(std::int64_t learner, const std::vector<history::StoredRun>& runs, std::size_t& added,
           history::Status& status) override;
  bool Read(std::int64_t learner, std::vector<history::StoredRun>& runs, std::vector<history::KeyTotal>& keys,
            history::Status& status) override;
  bool Progress(std::int64_t learner, history::Progress& progress, history::Status& status) override;

 private:
  PostgresStore(std::string url, std::size_t connections);
  // kOneStatement: work is one statement, which commits by itself; kTransaction: work's
  // statements in one transaction.
  enum class Mode { kOneStatement, kTransaction };
  // Runs work on a connection of the pool and commits it. A lost connection is dropped and the
  // work tried once more on a new one (but not a transaction whose COMMIT was lost: its outcome
  // is not known); a deadlock or serialization failure is tried again a few times. Throws
  // Unavailable when the database cannot be reached, pqxx's errors otherwise. A one-statement
  // write tried again after its connection was lost while it ran finds what it wrote, if it
  // was written: a run by its uid, a teacher or learner by the name (then "exists"); only a new
  // class could be made twice.
  void Transact(const std::function<void(pqxx::transaction_base&)>& work, Mode mode = Mode::kOneStatement);
  // The same for a call with a status: false with status on any failure.
  bool Transact(const std::function<void(pqxx::transaction_base&)>& work, history::Status& status,
                Mode mode = Mode::kOneStatement);
  std::unique_ptr<pqxx::connection> Take();
  void Give(std::unique_ptr<pqxx::connection> connection);
  bool Migrate(history::Status& status);

  const std::string given_, url_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  std::size_t out_ = 0;  // connections taken, or being made
};

}  // namespace tasto::server
