// The class server's own records: teachers (a name and an Argon2id hash of the password),
// their classes (each with a code the learners join by), the learners (a name and a hash of
// a 4-digit PIN, nothing else) and the sessions (the hash of each random token, whose it is
// and until when). On SQLite: one file, serwer.sqlite, in the server's data folder, each
// learner's runs a history store of their own beside it (uczniowie/ID.sqlite, run_store.h);
// on PostgreSQL (postgres/postgres_store.h) the same tables in one database.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "history/history_store.h"

struct sqlite3;

namespace tasto::server {

inline constexpr int kAccountsVersion = 1;
inline constexpr const char* kAccountsName = "serwer.sqlite";

enum class Role { kTeacher = 1, kLearner = 2 };

struct Session {
  Role role = Role::kLearner;
  std::int64_t subject = 0;  // the teacher's or the learner's id
  std::int64_t expires = 0;  // seconds since 1970
};

struct ClassInfo {
  std::int64_t id = 0, teacher = 0;
  std::string name, code;
};

struct LearnerInfo {
  std::int64_t id = 0, classId = 0;
  std::string name;
};

// Argon2id (libsodium's crypto_pwhash_str); a PIN with a smaller memory cost, as a class
// joins at once. False when the hash could not be made (out of memory).
bool HashSecret(const std::string& secret, bool pin, std::string& hash);
bool SecretMatches(const std::string& hash, const std::string& secret);
// count random bytes as lower-case hex.
std::string RandomHex(std::size_t count);
// The stored form of a session token.
std::string TokenDigest(const std::string& token);

// A name as the server keeps it: UTF-8 without control characters, 1..40 characters once the
// blanks around it are taken off; empty when not acceptable.
std::string CleanName(const std::string& name);
// A class code as typed (any case, blanks and dashes): its stored form, or empty.
std::string CleanCode(const std::string& code);

// A failure of the store that a request cannot go on after (the database's connection lost
// and not made again): the server answers 503, and the page sends again later.
class Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server's records, in whichever store holds them. A look-up that cannot reach its store
// throws Unavailable rather than answer "none"; the others say so in their status.
class Accounts {
 public:
  virtual ~Accounts() = default;

  // The schema's version of the accounts, or -1.
  virtual int Version() = 0;

  // False with status.reason "exists" when the name is taken.
  virtual bool AddTeacher(const std::string& name, const std::string& hash, history::Status& status) = 0;
  // The teacher's id and hash.
  virtual std::optional<std::pair<std::int64_t, std::string>> Teacher(const std::string& name) = 0;
  virtual std::string TeacherName(std::int64_t id) = 0;

  virtual std::optional<ClassInfo> AddClass(std::int64_t teacher, const std::string& name,
                                            history::Status& status) = 0;
  virtual std::vector<ClassInfo> Classes(std::int64_t teacher) = 0;
  virtual std::optional<ClassInfo> ClassById(std::int64_t id) = 0;
  virtual std::optional<ClassInfo> ClassByCode(const std::string& code) = 0;

  // The learner of that name in the class with the PIN's hash, if there is one.
  virtual std::optional<std::pair<LearnerInfo, std::string>> Learner(std::int64_t class_id,
                                                                     const std::string& name) = 0;
  virtual std::optional<LearnerInfo> LearnerById(std::int64_t id) = 0;
  // False with status.reason "exists" when the class has a learner of that name.
  virtual std::optional<LearnerInfo> AddLearner(std::int64_t class_id, const std::string& name,
                                                const std::string& pin_hash, history::Status& status) = 0;
  virtual std::vector<LearnerInfo> Learners(std::int64_t class_id) = 0;

  // A new session's token (its digest is kept), or empty on a failure.
  virtual std::string StartSession(Role role, std::int64_t subject, std::int64_t expires) = 0;
  // The session of a token that is known and not expired at now.
  virtual std::optional<Session> FindSession(const std::string& token, std::int64_t now) = 0;
  virtual void EndSession(const std::string& token) = 0;
};

// A random class code.
std::string NewClassCode();
// Whether a session token has the form of one (64 lower-case hex digits).
bool TokenLooksRight(const std::string& token);

// The accounts in serwer.sqlite in the server's data folder, in WAL mode, its schema's version
// in PRAGMA user_version, brought up to date step by step as it opens.
class SqliteAccounts final : public Accounts {
 public:
  // Opens (makes) serwer.sqlite in folder; null with status on a failure.
  static std::unique_ptr<SqliteAccounts> Open(const std::string& folder, history::Status& status);
  ~SqliteAccounts() override;
  SqliteAccounts(const SqliteAccounts&) = delete;
  SqliteAccounts& operator=(const SqliteAccounts&) = delete;

  const std::string& Folder() const { return folder_; }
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

  // The path of a learner's history store.
  std::string LearnerStore(std::int64_t learner);

  static const std::vector<const char*>& MigrationSteps();

 private:
  SqliteAccounts(sqlite3* db, std::string folder) : db_(db), folder_(std::move(folder)) {}
  bool Migrate(history::Status& status);
  // db_ writes (one at a time, under mutex_); the readers answer the look-ups, every request's
  // session among them, each one at a time, so that a look-up never waits behind a commit.
  struct Reader {
    std::mutex use;
    sqlite3* db = nullptr;
  };
  class Reading;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::atomic<std::size_t> nextReader_ = 0;
  std::string folder_;
};

}  // namespace tasto::server
