/*
 * Keeps the server's accounts in one SQLite file through two kinds of connection: db_, on which
 * additions and deletions run one at a time under mutex_, and a pool of query-only readers, one of
 * which a Reading borrows for a look-up. Open works in a fixed order: folders, writer, WAL,
 * schema, then the readers, which expect the file and its tables to exist. The free functions hash
 * and check secrets, bring typed names and codes to their stored form, and turn a session token
 * into the digest that the sessions table is keyed by.
 */
#include "app/server/accounts.h"

#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <semaphore>
#include <thread>

#include "history/sqlite_statement.h"

namespace tasto::server {
namespace {

using history::Exec;
using history::Failure;
using history::Statement;
using history::Status;
using history::StatusOf;

// Step 0 of the migrations, from version 0 to 1. Migrate skips it for a file already at version 1,
// so a later change of schema needs a step of its own. The UNIQUE constraints are what AddTeacher,
// AddClass and AddLearner rely on to notice a duplicate.
const char* const kFirstSchema = R"sql(
CREATE TABLE teachers(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  hash TEXT NOT NULL,
  created INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE classes(
  id INTEGER PRIMARY KEY,
  teacher INTEGER NOT NULL REFERENCES teachers(id),
  name TEXT NOT NULL,
  code TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE learners(
  id INTEGER PRIMARY KEY,
  class INTEGER NOT NULL REFERENCES classes(id),
  name TEXT NOT NULL,
  pin TEXT NOT NULL,
  created INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE(class, name));
CREATE TABLE sessions(
  digest TEXT PRIMARY KEY,
  role INTEGER NOT NULL,
  subject INTEGER NOT NULL,
  expires INTEGER NOT NULL) WITHOUT ROWID;
)sql";

// Letters and digits that are not mistaken for one another when read off a board.
constexpr char kCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// With the 32 letters above this gives 32^8 = 2^40 codes, about 1.1 million million.
constexpr std::size_t kCodeLength = 8;

// A folder that is already there counts as made. Only the last level is created, so the parent
// must exist; on a failure errno is left for Open's message.
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

// Argon2id holds a core and its memory (8 MiB for a PIN, 64 MiB for a password) for tens of
// milliseconds: a few hash at once and the others wait their turn, so that a class joining at
// once leaves the other cores to the other requests and the hashes' memory stays bounded.
class HashTurn {
 public:
  HashTurn() { Gate().acquire(); }
  ~HashTurn() { Gate().release(); }
  HashTurn(const HashTurn&) = delete;
  HashTurn& operator=(const HashTurn&) = delete;

 private:
  // The static is built on first use and shared by all threads. A quarter of the cores, at least 1
  // and at most 16: 16 cores give 4 turns, 2 cores (or an unknown count, 0) give 1. The upper
  // bound must not pass the semaphore's template maximum.
  static std::counting_semaphore<16>& Gate() {
    static std::counting_semaphore<16> gate(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 16u));
    return gate;
  }
};

}  // namespace

// The result is libsodium's text form, which carries the salt and the cost settings with the hash.
// That is why SecretMatches needs no pin flag, and why changed costs here leave stored hashes
// usable.
bool HashSecret(const std::string& secret, bool pin, std::string& hash) {
  char out[crypto_pwhash_STRBYTES];
  const HashTurn turn;
  const unsigned long long ops = pin ? 2 : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const std::size_t memory = pin ? 8u << 20 : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), ops, memory, crypto_pwhash_ALG_ARGON2ID13) !=
      0)
    return false;
  // Written only on success, so a failed call leaves the caller's string as it was.
  hash = out;
  return true;
}

// Runs Argon2id again with the settings stored in hash, so a check costs about as much as making
// the hash and waits for a turn too. False also when the computation itself fails.
bool SecretMatches(const std::string& hash, const std::string& secret) {
  const HashTurn turn;
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string RandomHex(std::size_t count) {
  std::string bytes(count, '\0');
  randombytes_buf(bytes.data(), count);
  // sodium_bin2hex writes a closing NUL, hence the extra byte, taken off again below: 32 bytes
  // need 65 characters and give 64 digits.
  std::string hex(count * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), count);
  hex.pop_back();
  return hex;
}

// An unkeyed 32-byte BLAKE2b, the same for the same token, so that it can serve as the look-up
// key. A fast hash without salt is enough because StartSession's tokens are 32 random bytes, not
// something a person chose.
std::string TokenDigest(const std::string& token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string CleanName(const std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // For two blanks, "Ala" and one blank: first is 2, the last letter is at 4, and 4 - 2 + 1 = 3
  // characters are kept. Only blanks and tabs are trimmed; a tab inside the name is refused below
  // as a control character.
  const std::string trimmed = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  // Valid UTF-8 of at most 40 characters, no control characters.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < trimmed.size();) {
    const unsigned char c = trimmed[i];
    // The lead byte tells the length of the sequence; 0 marks a continuation byte out of place or
    // a byte that cannot start one.
    std::size_t length = c < 0x80             ? 1
                         : (c & 0xe0) == 0xc0 ? 2
                         : (c & 0xf0) == 0xe0 ? 3
                         : (c & 0xf8) == 0xf0 ? 4
                                              : 0;
    // The bound is checked before the continuation bytes are read: a name cut off in the middle of
    // a letter is refused, not read past its end.
    if (!length || i + length > trimmed.size() || c < 0x20 || c == 0x7f) return "";
    if (length == 2 && c < 0xc2) return "";  // overlong
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(trimmed[i + k]) & 0xc0) != 0x80) return "";
    // c2 80 to c2 9f encode U+0080 to U+009F, the second block of control characters.
    if (length == 2 && c == 0xc2 && static_cast<unsigned char>(trimmed[i + 1]) < 0xa0) return "";  // C1
    i += length;
    // Counts code points, not bytes: 40 letters of two bytes each pass although they take 80
    // bytes.
    if (++characters > 40) return "";
  }
  return trimmed;
}

// "abcd-2345" becomes "ABCD2345". One character outside the code alphabet, such as O or 0, makes
// the whole code empty; it is not dropped or replaced.
std::string CleanCode(const std::string& code) {
  std::string out;
  for (const char c : code) {
    if (c == ' ' || c == '-') continue;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (std::string_view(kCodeLetters).find(upper) == std::string_view::npos) return "";
    out += upper;
  }
  return out.size() == kCodeLength ? out : "";
}

// sizeof counts the closing NUL, so the - 1 leaves 32 letters to draw from evenly. Whether the
// code is free is not checked here: AddClass finds out by inserting it.
std::string NewClassCode() {
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i)
    code += kCodeLetters[randombytes_uniform(sizeof kCodeLetters - 1)];
  return code;
}

// Lets FindSession turn away a malformed cookie before it hashes anything or takes a reader.
// Upper-case digits are refused, as RandomHex makes lower-case ones.
bool TokenLooksRight(const std::string& token) {
  return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Entry i takes the schema from version i to i + 1. Migrate indexes it with each version below
// kAccountsVersion, so a new step and a raised kAccountsVersion belong together.
const std::vector<const char*>& SqliteAccounts::MigrationSteps() {
  static const std::vector<const char*> steps = {kFirstSchema};
  return steps;
}

std::unique_ptr<SqliteAccounts> SqliteAccounts::Open(const std::string& folder, Status& status) {
  // 1 means that the library was already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) {
    status = {Failure::kOther, "libsodium cannot start"};
    return nullptr;
  }
  if (!MakeFolder(folder) || !MakeFolder(folder + "/uczniowie")) {
    status = {Failure::kCannotOpen, folder + ": " + std::strerror(errno)};
    return nullptr;
  }
  const std::string path = folder + "/" + kAccountsName;
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Owned before the result is looked at: SQLite usually gives a handle even when opening fails,
  // StatusOf reads the error from it, and the destructor then closes it.
  std::unique_ptr<SqliteAccounts> accounts(new SqliteAccounts(db, folder));
  if (code != SQLITE_OK) {
    status = StatusOf(db, code);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  // The additions compare with SQLITE_CONSTRAINT_UNIQUE, an extended code; without this a taken
  // name would come back as plain SQLITE_CONSTRAINT and not be recognised.
  sqlite3_extended_result_codes(db, 1);
  {
    // WAL lets the readers go on while db_ commits. The mode is kept in the file, so the readers
    // need not set it; the block ends the statement before the next commands.
    Statement wal(db, "PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW) {
      status = StatusOf(db, wal.code());
      return nullptr;
    }
  }
  // Both settings belong to the connection, not the file. Foreign keys are off by default and
  // cannot be switched inside a transaction, so this comes before Migrate.
  if (!Exec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", status)) return nullptr;
  const int version = accounts->Version();
  if (version < 0) {
    status = StatusOf(db, sqlite3_errcode(db));
    return nullptr;
  }
  // A schema newer than this program knows is refused before anything is written to it.
  if (version > kAccountsVersion) {
    status = {Failure::kTooNew, "schema version " + std::to_string(version)};
    return nullptr;
  }
  if (version < kAccountsVersion && !accounts->Migrate(status)) return nullptr;
  const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned i = 0; i < readers; ++i) {
    auto reader = std::make_unique<Reader>();
    // NOMUTEX is enough because a connection of the pool is used only by the holder of its use
    // mutex. There is no CREATE flag: the writer has made the file by now.
    const int opened = sqlite3_open_v2(path.c_str(), &reader->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3* const handle = reader->db;
    // Put into readers_ before the check, so that the destructor closes this handle too when
    // opening failed. The raw pointer is copied first because reader is moved from.
    accounts->readers_.push_back(std::move(reader));
    if (opened != SQLITE_OK) {
      status = StatusOf(handle, opened);
      return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_extended_result_codes(handle, 1);
    if (!Exec(handle, "PRAGMA query_only=ON", status)) return nullptr;
  }
  return accounts;
}

// A reader held for one look-up: the first free one from the next in turn, else that one
// when it is free.
class SqliteAccounts::Reading {
 public:
  // With 4 readers and first = 5 it tries 1, 2, 3 and 0, and if all are busy waits for 1. A thread
  // must not take a second Reading while it holds one, as a std::mutex may not be locked again by
  // its owner.
  explicit Reading(SqliteAccounts& accounts) {
    const std::vector<std::unique_ptr<Reader>>& readers = accounts.readers_;
    const std::size_t first = accounts.nextReader_++;
    for (std::size_t i = 0; i < readers.size(); ++i) {
      Reader& reader = *readers[(first + i) % readers.size()];
      lock_ = std::unique_lock(reader.use, std::try_to_lock);
      if (lock_.owns_lock()) {
        db_ = reader.db;
        return;
      }
    }
    Reader& reader = *readers[first % readers.size()];
    lock_ = std::unique_lock(reader.use);
    db_ = reader.db;
  }
  sqlite3* db() const { return db_; }

 private:
  // Held until the Reading ends. Look-ups declare their Statement after it, so the statement is
  // gone before another thread can take the connection.
  std::unique_lock<std::mutex> lock_;
  sqlite3* db_ = nullptr;
};

SqliteAccounts::~SqliteAccounts() {
  for (const std::unique_ptr<Reader>& reader : readers_) sqlite3_close(reader->db);
  sqlite3_close(db_);
}

// A new file reads as 0. Takes no lock itself, because Migrate calls it with mutex_ already held
// and the mutex is not recursive.
int SqliteAccounts::Version() {
  Statement version(db_, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? static_cast<int>(version.Int(0)) : -1;
}

bool SqliteAccounts::Migrate(Status& status) {
  std::lock_guard lock(mutex_);
  // Takes SQLite's write lock at once. The version is then read again inside the transaction,
  // since another process may have migrated the file after Open looked.
  if (!Exec(db_, "BEGIN IMMEDIATE", status)) return false;
  int version = Version();
  bool ok = version >= 0;
  for (; ok && version < kAccountsVersion; ++version) ok = Exec(db_, MigrationSteps()[version], status);
  if (ok) ok = Exec(db_, ("PRAGMA user_version=" + std::to_string(version)).c_str(), status);
  if (ok) ok = Exec(db_, "COMMIT", status);
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

bool SqliteAccounts::AddTeacher(const std::string& name, const std::string& hash, Status& status) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO teachers(name, hash) VALUES(?1, ?2)");
  const int code = insert.Bind(1, name).Bind(2, hash).Step();
  if (code == SQLITE_DONE) return true;
  status = StatusOf(db_, code);
  // Lets the constraint decide instead of asking first, which would leave a gap between the
  // question and the insert.
  if (code == SQLITE_CONSTRAINT_UNIQUE) status.reason = "exists";
  return false;
}

// The comparison is exact, upper and lower case apart, so the name should be in the form CleanName
// gives.
std::optional<std::pair<std::int64_t, std::string>> SqliteAccounts::Teacher(const std::string& name) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT id, hash FROM teachers WHERE name = ?1");
  if (select.Bind(1, name).Step() != SQLITE_ROW) return std::nullopt;
  return std::make_pair(select.Int(0), select.Text(1));
}

std::string SqliteAccounts::TeacherName(std::int64_t id) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT name FROM teachers WHERE id = ?1");
  return select.Bind(1, id).Step() == SQLITE_ROW ? select.Text(0) : "";
}

std::optional<ClassInfo> SqliteAccounts::AddClass(std::int64_t teacher, const std::string& name,
                                                  Status& status) {
  std::lock_guard lock(mutex_);
  // A UNIQUE conflict here can only mean a code already in use, so another is drawn, up to 8
  // times. Any other failure, such as an unknown teacher, ends the loop at once.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string code = NewClassCode();
    Statement insert(db_, "INSERT INTO classes(teacher, name, code) VALUES(?1, ?2, ?3)");
    const int result = insert.Bind(1, teacher).Bind(2, name).Bind(3, code).Step();
    // The row id belongs to the connection's latest insert, so it has to be read while mutex_ is
    // still held.
    if (result == SQLITE_DONE) return ClassInfo{sqlite3_last_insert_rowid(db_), teacher, name, code};
    if (result != SQLITE_CONSTRAINT_UNIQUE) {
      status = StatusOf(db_, result);
      return std::nullopt;
    }
  }
  status = {Failure::kOther, "no free class code"};
  return std::nullopt;
}

std::vector<ClassInfo> SqliteAccounts::Classes(std::int64_t teacher) {
  Reading reading(*this);
  std::vector<ClassInfo> out;
  Statement select(reading.db(), "SELECT id, teacher, name, code FROM classes WHERE teacher = ?1 ORDER BY id");
  select.Bind(1, teacher);
  while (select.Step() == SQLITE_ROW)
    out.push_back({select.Int(0), select.Int(1), select.Text(2), select.Text(3)});
  return out;
}

std::optional<ClassInfo> SqliteAccounts::ClassById(std::int64_t id) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT id, teacher, name, code FROM classes WHERE id = ?1");
  if (select.Bind(1, id).Step() != SQLITE_ROW) return std::nullopt;
  return ClassInfo{select.Int(0), select.Int(1), select.Text(2), select.Text(3)};
}

std::optional<ClassInfo> SqliteAccounts::ClassByCode(const std::string& code) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT id, teacher, name, code FROM classes WHERE code = ?1");
  if (select.Bind(1, code).Step() != SQLITE_ROW) return std::nullopt;
  return ClassInfo{select.Int(0), select.Int(1), select.Text(2), select.Text(3)};
}

std::optional<std::pair<LearnerInfo, std::string>> SqliteAccounts::Learner(std::int64_t class_id,
                                                                           const std::string& name) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT id, class, name, pin FROM learners WHERE class = ?1 AND name = ?2");
  if (select.Bind(1, class_id).Bind(2, name).Step() != SQLITE_ROW) return std::nullopt;
  return std::make_pair(LearnerInfo{select.Int(0), select.Int(1), select.Text(2)}, select.Text(3));
}

// Says nothing about whose learner it is: callers compare classId with the class they have
// checked.
std::optional<LearnerInfo> SqliteAccounts::LearnerById(std::int64_t id) {
  Reading reading(*this);
  Statement select(reading.db(), "SELECT id, class, name FROM learners WHERE id = ?1");
  if (select.Bind(1, id).Step() != SQLITE_ROW) return std::nullopt;
  return LearnerInfo{select.Int(0), select.Int(1), select.Text(2)};
}

std::optional<LearnerInfo> SqliteAccounts::AddLearner(std::int64_t class_id, const std::string& name,
                                                      const std::string& pin_hash, Status& status) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO learners(class, name, pin) VALUES(?1, ?2, ?3)");
  const int code = insert.Bind(1, class_id).Bind(2, name).Bind(3, pin_hash).Step();
  if (code == SQLITE_DONE) return LearnerInfo{sqlite3_last_insert_rowid(db_), class_id, name};
  status = StatusOf(db_, code);
  if (code == SQLITE_CONSTRAINT_UNIQUE) status.reason = "exists";
  return std::nullopt;
}

std::vector<LearnerInfo> SqliteAccounts::Learners(std::int64_t class_id) {
  Reading reading(*this);
  std::vector<LearnerInfo> out;
  // Names sort by their bytes, so one starting with a letter such as Ł comes after those starting
  // with A to Z.
  Statement select(reading.db(), "SELECT id, class, name FROM learners WHERE class = ?1 ORDER BY name, id");
  select.Bind(1, class_id);
  while (select.Step() == SQLITE_ROW) out.push_back({select.Int(0), select.Int(1), select.Text(2)});
  return out;
}

// Only the digest is stored, so the returned token cannot be read back later. The role is stored
// as its number, which ties Role's values to existing rows.
std::string SqliteAccounts::StartSession(Role role, std::int64_t subject, std::int64_t expires) {
  const std::string token = RandomHex(32);
  std::lock_guard lock(mutex_);
  // One commit for both: sessions long over are dropped as new ones start.
  Status status;
  if (!Exec(db_, "BEGIN IMMEDIATE", status)) return "";
  Statement insert(db_, "INSERT INTO sessions VALUES(?1, ?2, ?3, ?4)");
  insert.Bind(1, TokenDigest(token)).Bind(2, static_cast<int>(role)).Bind(3, subject).Bind(4, expires);
  // One day of grace: a session that expired at 1000000 is deleted by a start after 1086400.
  // FindSession refuses it from 1000000 on.
  Statement old(db_, "DELETE FROM sessions WHERE expires < unixepoch() - 86400");
  // The order matters: COMMIT runs only when both statements have finished, and a failure of any
  // of the three undoes both.
  if (insert.Step() != SQLITE_DONE || old.Step() != SQLITE_DONE || !Exec(db_, "COMMIT", status)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return "";
  }
  return token;
}

std::optional<Session> SqliteAccounts::FindSession(const std::string& token, std::int64_t now) {
  if (!TokenLooksRight(token)) return std::nullopt;
  Reading reading(*this);
  Statement select(reading.db(), "SELECT role, subject, expires FROM sessions WHERE digest = ?1");
  if (select.Bind(1, TokenDigest(token)).Step() != SQLITE_ROW) return std::nullopt;
  Session session{static_cast<Role>(select.Int(0)), select.Int(1), select.Int(2)};
  // The second of expiry is already too late: with expires 1000, now 999 finds the session and
  // 1000 does not.
  if (session.expires <= now) return std::nullopt;
  return session;
}

// An unknown token deletes nothing, and the outcome is not reported.
void SqliteAccounts::EndSession(const std::string& token) {
  std::lock_guard lock(mutex_);
  Statement drop(db_, "DELETE FROM sessions WHERE digest = ?1");
  drop.Bind(1, TokenDigest(token)).Step();
}

// Built from the id alone, so a learner's name never becomes part of a path: 7 gives
// uczniowie/7.sqlite in the folder Open made.
std::string SqliteAccounts::LearnerStore(std::int64_t learner) {
  return folder_ + "/uczniowie/" + std::to_string(learner) + ".sqlite";
}

}  // namespace tasto::server
