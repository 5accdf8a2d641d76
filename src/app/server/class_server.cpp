/*
 * Answers a class over HTTP: JSON calls under /api/, HTML pages for teachers under /nauczyciel,
 * and the app's files for other GET paths. A handler typically finds the session by its cookie,
 * checks role and ownership, then works through Accounts and RunStore, which it only refers to.
 * Need, Body, OwnClass, PageTeacher and PageClass send the refusal themselves, so after an empty
 * result the handler just returns. Handlers run on several threads at once; the rate buckets and
 * lockouts they share have their own mutexes and live in memory, so a restart empties them. Routes
 * are set at construction, and Bind must come before Listen.
 */
#include "app/server/class_server.h"

#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/keyboard_snapshot.h"
#include "app/server/teacher_view.h"
#include "history/export.h"
#include "history/history_store.h"
#include "history/progress.h"

namespace tasto::server {
namespace {

using nlohmann::json;

constexpr const char* kCookie = "tasto_sesja";
// 262144 bytes, set as the library's payload limit in Routes; a larger body ends as a 413.
constexpr std::size_t kMaxBody = 256 * 1024;
constexpr std::size_t kMaxRuns = 64;
constexpr std::size_t kMaxRows = 400;  // key rows or wrong-press rows of one run
constexpr int kLockAfter = 5;          // wrong passwords or PINs in a row
constexpr int kLockSeconds = 300;

// The steady clock does not jump when the system time is set, so waits and locks keep their
// length. It suits only differences within this process; sessions, which are stored, use
// std::time.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Token buckets by key: rate a second, burst at most.
class Buckets {
 public:
  // rate must be above 0, as it is divided by. The burst is both the size of a bucket and what a
  // new key starts with.
  Buckets(double rate, double burst) : rate_(rate), burst_(burst) {}
  // 0 when taken, else the seconds to wait.
  int Take(const std::string& key) {
    std::lock_guard lock(mutex_);
    const double now = Now();
    // Keeps the map from growing without end. A key unseen for burst / rate seconds has a full
    // bucket again, the same as a new one, so dropping it changes nothing for its owner.
    if (buckets_.size() > 50000) {
      for (auto it = buckets_.begin(); it != buckets_.end();)
        it = now - it->second.second > burst_ / rate_ ? buckets_.erase(it) : std::next(it);
    }
    auto [it, fresh] = buckets_.try_emplace(key, burst_, now);
    double& tokens = it->second.first;
    // Refilled when asked for, without a timer: at 0.5 a second an empty bucket holds 5 tokens
    // after 10 seconds, and never more than the burst.
    if (!fresh) tokens = std::min(burst_, tokens + (now - it->second.second) * rate_);
    // Moved on for a refusal as well, because the tokens gained up to now have just been added;
    // leaving it would count the same seconds twice.
    it->second.second = now;
    if (tokens >= 1) {
      tokens -= 1;
      return 0;
    }
    // With 0.2 tokens at 0.5 a second, 0.8 / 0.5 = 1.6 is cut to 1 and becomes 2. The + 1 also
    // keeps a refusal from ever giving 0, which means taken.
    return static_cast<int>((1 - tokens) / rate_) + 1;
  }

 private:
  std::mutex mutex_;
  double rate_, burst_;
  std::map<std::string, std::pair<double, double>> buckets_;  // tokens, when
};

// Wrong passwords and PINs: kLockAfter in a row lock the name for kLockSeconds.
class Lockouts {
 public:
  // Seconds left, rounded up: 0.4 gives 1, so any lock still running is non-zero. Asking does not
  // create an entry.
  int LockedFor(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return 0;
    const double left = found->second.until - Now();
    return left > 0 ? static_cast<int>(left) + 1 : 0;
  }
  void Failed(const std::string& key) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[key];
    // The fifth failure sets the lock and starts the count again, so once the lock is over there
    // are five more tries. Failures do not fade with time; only a lock or a success clears them.
    if (++entry.failures >= kLockAfter) {
      entry.until = Now() + kLockSeconds;
      entry.failures = 0;
    }
  }
  // Drops the count and any lock of this key alone.
  void Succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
  }

 private:
  struct Entry {
    int failures = 0;
    double until = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The body matters as well as the status: the error handler in Routes leaves an answer with a body
// alone, so the reason given here reaches the client.
void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(json{{"error", why}}.dump(), "application/json; charset=utf-8");
}

void Reply(httplib::Response& res, const json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Goes through the header pair by pair. In "a=1; tasto_sesja=ab12" it passes a=1, then returns
// ab12; a cookie whose name merely ends in tasto_sesja does not match, as the comparison is made
// at the start of a pair.
std::string CookieToken(const httplib::Request& req) {
  const std::string header = req.get_header_value("Cookie");
  const std::string key = std::string(kCookie) + "=";
  for (std::size_t at = 0; at < header.size();) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    // The last pair has no semicolon: find gives npos, and the minimum turns that into the end of
    // the header.
    const std::size_t end = std::min(header.find(';', at), header.size());
    if (header.compare(at, key.size(), key) == 0)
      return header.substr(at + key.size(), end - at - key.size());
    at = end;
  }
  return "";
}

const char* TypeOf(const std::string& path) {
  static const std::map<std::string, const char*> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".data", "application/octet-stream"},
  };
  // A dot counts only after the last slash, so "/v1.2/notes" has no extension and is sent as plain
  // bytes. Extensions are compared as written, lower case.
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const auto found = types.find(path.substr(dot));
    if (found != types.end()) return found->second;
  }
  return "application/octet-stream";
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  // An empty file is a success with an empty string: copying nothing marks text as failed, not in.
  return static_cast<bool>(in) || in.eof();
}

// Follows symbolic links and refuses folders. info is left filled for the caller, which builds the
// ETag from it.
bool RegularFile(const std::string& path, struct stat& info) {
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A run's uid as the server takes it: 1..80 of letters, digits and . _ : -
bool GoodUid(const std::string& uid) {
  if (uid.empty() || uid.size() > 80) return false;
  for (const char c : uid)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == ':' || c == '-'))
      return false;
  return true;
}

}  // namespace

struct ClassServer::Impl {
  // An address may use two seconds' worth of its rate at once, a learner 30 uploads at once
  // whatever the rate.
  Impl(Accounts& a, RunStore& r, ServerOptions o)
      : accounts(a),
        stores(r),
        options(std::move(o)),
        perAddress(options.ratePerAddress, 2.0 * options.ratePerAddress),
        perLearner(options.runsPerLearner, 30) {}

  // References only: both stores must outlive the server.
  Accounts& accounts;
  RunStore& stores;
  ServerOptions options;
  httplib::Server http;
  // Initialised from options, so they have to stay declared below it: members are built in the
  // order of declaration, not of the initialiser list.
  Buckets perAddress, perLearner;
  Lockouts lockouts;
  // Made once and constant afterwards, so handlers on different threads can read it without a
  // lock.
  const history::KeyboardPicture picture = app::SnapshotKeyboard();

  std::string Address(const httplib::Request& req) const {
    // The forwarded header is believed only when the option is on and the connection comes from
    // this machine; otherwise a client could name any address and escape its limits.
    if (options.trustProxy && (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1")) {
      const std::string forwarded = req.get_header_value("X-Forwarded-For");
      if (!forwarded.empty()) {
        // Each proxy appends the address it saw, so the last entry is the one the nearest proxy
        // wrote: "a, b" gives b. Earlier entries are whatever the client sent. A blank entry falls
        // back to the peer's address.
        const std::size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        const std::size_t first = last.find_first_not_of(' ');
        return first == std::string::npos ? req.remote_addr : last.substr(first);
      }
    }
    return req.remote_addr;
  }

  // Sends nothing when there is no session, so callers can choose between a JSON refusal, a login
  // page and an ordinary answer. The session is looked up in the store on each call, so a logout
  // counts from the next request.
  std::optional<Session> SessionOf(const httplib::Request& req) {
    const std::string token = CookieToken(req);
    if (token.empty()) return std::nullopt;
    return accounts.FindSession(token, std::time(nullptr));
  }

  // Max-Age is the same span as the expiry stored with the session, so cookie and row end at about
  // the same time. HttpOnly hides the token from scripts.
  void SetSession(const httplib::Request& req, httplib::Response& res, const std::string& token) {
    std::string cookie =
        std::string(kCookie) + "=" + token +
        "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(options.sessionSeconds);
    // Secure is added only when the proxy reports https: over plain http the browser would not
    // send such a cookie back, and no login would last.
    if (options.trustProxy && req.get_header_value("X-Forwarded-Proto") == "https") cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
  }

  // The body as a JSON object, or a refusal sent.
  std::optional<json> Body(const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    // Compares just the first 16 characters, the length of "application/json", so that
    // "application/json; charset=utf-8" passes too.
    if (type.compare(0, 16, "application/json") != 0) {
      Refuse(res, 415, "Oczekiwano danych JSON (Content-Type: application/json).");
      return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value and gets a 400 here
    // instead of reaching the exception handler.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
      Refuse(res, 400, "Zapytanie nie jest poprawnym obiektem JSON.");
      return std::nullopt;
    }
    return body;
  }

  // A field that is missing and one of another type, such as a number for pin, both read as empty,
  // which the callers' own checks then refuse.
  static std::string Field(const json& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : "";
  }

  bool Limited(const httplib::Request& req, httplib::Response& res) {
    const int wait = perAddress.Take(Address(req));
    if (!wait) return false;
    res.set_header("Retry-After", std::to_string(wait));
    Refuse(res, 429, "Zbyt wiele zapytań z tego adresu; spróbuj za chwilę.");
    return true;
  }

  // The session of the role asked for, or a refusal sent.
  std::optional<Session> Need(const httplib::Request& req, httplib::Response& res, Role role) {
    // No valid session is 401, a session of the other role 403, so the page can tell "log in" from
    // "not for you".
    const std::optional<Session> session = SessionOf(req);
    if (!session) {
      Refuse(res, 401, "Brak ważnej sesji: zaloguj się lub dołącz do klasy.");
      return std::nullopt;
    }
    if (session->role != role) {
      Refuse(res, 403, role == Role::kTeacher ? "To może tylko nauczyciel." : "To może tylko uczeń.");
      return std::nullopt;
    }
    return session;
  }

  // The class of the path's id if it is the teacher's, or a refusal sent.
  std::optional<ClassInfo> OwnClass(const std::string& id_text, const Session& teacher,
                                    httplib::Response& res) {
    // Text that is no number is treated like an unknown class, 404. A class of another teacher is
    // 403.
    const std::optional<std::int64_t> id = Number(id_text);
    const std::optional<ClassInfo> found = id ? accounts.ClassById(*id) : std::nullopt;
    if (!found) {
      Refuse(res, 404, "Nie ma takiej klasy.");
      return std::nullopt;
    }
    if (found->teacher != teacher.subject) {
      Refuse(res, 403, "To nie jest twoja klasa.");
      return std::nullopt;
    }
    return found;
  }

  // At most 15 digits, so the value stays far below the 64-bit limit and std::stoll cannot throw.
  // A sign, a blank or an empty text gives nothing.
  static std::optional<std::int64_t> Number(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoll(text);
  }

  // A teacher's name and password checked: 200 with the teacher's id, or the refusal's status
  // and why.
  int CheckTeacher(const httplib::Request& req, const std::string& raw_name, const std::string& password,
                   httplib::Response& res, std::string& why, std::int64_t& id) {
    const std::string name = CleanName(raw_name);
    // The length is bounded before the password is hashed, so that an oversized one costs no work.
    if (name.empty() || password.empty() || password.size() > 1024) {
      why = "Podaj nazwę i hasło nauczyciela.";
      return 400;
    }
    // The prefixes keep names and addresses apart in the one Lockouts map. Failures are counted
    // for both: many passwords tried on one name lock the name, many names tried from one address
    // lock the address.
    const std::string key = "T:" + name;
    const std::string from = "A:" + Address(req);
    // Asked before the look-up and the hash, so a locked name or address uses no hashing turn. The
    // longer of the two waits is reported.
    if (const int wait = std::max(lockouts.LockedFor(key), lockouts.LockedFor(from))) {
      res.set_header("Retry-After", std::to_string(wait));
      why = "Zbyt wiele błędnych haseł; spróbuj za kilka minut.";
      return 429;
    }
    const auto teacher = accounts.Teacher(name);
    // An unknown name and a wrong password get the same status and message, so the answer does not
    // say which names exist.
    if (!teacher || !SecretMatches(teacher->second, password)) {
      lockouts.Failed(key);
      lockouts.Failed(from);
      why = "Zła nazwa lub złe hasło.";
      return 403;
    }
    // Clears the name only. The address keeps its count, so logging in to one account does not
    // wipe out failures on others.
    lockouts.Succeeded(key);
    const std::string token =
        accounts.StartSession(Role::kTeacher, teacher->first, std::time(nullptr) + options.sessionSeconds);
    if (token.empty()) {
      why = "Serwer nie może zapisać sesji.";
      return 503;
    }
    SetSession(req, res, token);
    id = teacher->first;
    return 200;
  }

  void TeacherLogin(const httplib::Request& req, httplib::Response& res) {
    const std::optional<json> body = Body(req, res);
    if (!body) return;
    std::string why;
    std::int64_t id = 0;
    const int status = CheckTeacher(req, Field(*body, "name"), Field(*body, "password"), res, why, id);
    if (status != 200) return Refuse(res, status, why);
    // The name is read back from the store, because the one typed may have had blanks around it
    // that CleanName took off.
    Reply(res, {{"role", "teacher"}, {"name", accounts.TeacherName(id)}});
  }

  // The teacher's pages.
  static void Html(httplib::Response& res, const std::string& html, int status = 200) {
    res.status = status;
    // Nothing loads by default, so scripts do not run on these pages; inline styles, images of the
    // site itself or from data:, and forms sent back to the site are the exceptions.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; form-action 'self'; "
                   "frame-ancestors 'none'");
    // Keeps the page out of the browser's cache, where it could be opened again after logging out.
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
  }
  // After a 303 the browser fetches the new address with GET, so reloading the page does not send
  // the form a second time.
  static void SeeOther(httplib::Response& res, const std::string& where) {
    res.status = 303;
    res.set_header("Location", where);
  }
  // A form sent from another site is refused (the cookie is not sent with it either).
  static bool CrossSite(const httplib::Request& req) {
    const std::string origin = req.get_header_value("Origin");
    // No Origin header at all is let through; the literal "null", which browsers send for an
    // opaque origin, counts as another site.
    if (origin.empty() || origin == "null") return !origin.empty();
    const std::size_t scheme = origin.find("://");
    // Compares host and port but not the scheme: behind a proxy that ends TLS the server itself
    // sees plain http, while Origin says https.
    return scheme == std::string::npos || origin.substr(scheme + 3) != req.get_header_value("Host");
  }
  // The pages' counterpart of Need: it answers with the login page instead of JSON, 401 without a
  // session and 403 for a learner's.
  std::optional<Session> PageTeacher(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> session = SessionOf(req);
    if (session && session->role == Role::kTeacher) return session;
    Html(res, LoginPage(session ? "To strona nauczyciela." : ""), session ? 403 : 401);
    return std::nullopt;
  }
  std::optional<ClassInfo> PageClass(const std::string& id_text, const Session& teacher,
                                     httplib::Response& res) {
    const std::optional<std::int64_t> id = Number(id_text);
    const std::optional<ClassInfo> found = id ? accounts.ClassById(*id) : std::nullopt;
    if (!found || found->teacher != teacher.subject) {
      Html(res, LoginPage(found ? "To nie jest twoja klasa." : "Nie ma takiej klasy."), found ? 403 : 404);
      return std::nullopt;
    }
    return found;
  }
  // The store's status is kept beside the progress for the pages and the CSV to use; it is not
  // checked here.
  ClassLearner LoadLearner(const LearnerInfo& info) {
    ClassLearner out;
    out.id = info.id;
    out.learner.name = info.name;
    stores.Progress(info.id, out.learner.progress, out.learner.status);
    return out;
  }
  std::vector<ClassLearner> LoadClass(const ClassInfo& klass) {
    std::vector<ClassLearner> out;
    // One read of the store for each learner, so the time taken grows with the class.
    for (const LearnerInfo& info : accounts.Learners(klass.id)) out.push_back(LoadLearner(info));
    return out;
  }

  void TeacherHome(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> session = SessionOf(req);
    // This is the entry page, so a visitor without a teacher's session gets the login form with a
    // plain 200, not a 401.
    if (!session || session->role != Role::kTeacher) return Html(res, LoginPage(""));
    const std::vector<ClassInfo> classes = accounts.Classes(session->subject);
    // Runs parallel to classes: counts[i] belongs to classes[i], so the two must be filled in the
    // same order.
    std::vector<std::size_t> counts;
    for (const ClassInfo& c : classes) counts.push_back(accounts.Learners(c.id).size());
    Html(res, ClassesPage(accounts.TeacherName(session->subject), classes, counts));
  }

  void TeacherFormLogin(const httplib::Request& req, httplib::Response& res) {
    if (CrossSite(req)) return Html(res, LoginPage("Formularz z innej strony."), 403);
    std::string why;
    std::int64_t id = 0;
    const int status =
        CheckTeacher(req, req.get_param_value("name"), req.get_param_value("password"), res, why, id);
    // On success CheckTeacher has already put the cookie into res, and the redirect below carries
    // it.
    if (status != 200) return Html(res, LoginPage(why), status);
    SeeOther(res, "/nauczyciel");
  }

  void TeacherFormLogout(const httplib::Request& req, httplib::Response& res) {
    if (CrossSite(req)) return Html(res, LoginPage("Formularz z innej strony."), 403);
    const std::string token = CookieToken(req);
    if (!token.empty()) accounts.EndSession(token);
    // Max-Age=0 makes the browser drop the cookie. Name and Path must match those in SetSession,
    // or it would keep the old one.
    res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    SeeOther(res, "/nauczyciel");
  }

  // The form's version of NewClass, with the same name rule and limit of 200 classes but HTML
  // answers. The cross-site check comes first, before the session is looked at.
  void TeacherFormClass(const httplib::Request& req, httplib::Response& res) {
    if (CrossSite(req)) return Html(res, LoginPage("Formularz z innej strony."), 403);
    const std::optional<Session> teacher = PageTeacher(req, res);
    if (!teacher) return;
    const std::string name = CleanName(req.get_param_value("name"));
    if (name.empty()) return Html(res, LoginPage("Nazwa klasy: od 1 do 40 znaków."), 400);
    if (accounts.Classes(teacher->subject).size() >= 200) return Html(res, LoginPage("Za dużo klas."), 400);
    history::Status failure;
    const std::optional<ClassInfo> made = accounts.AddClass(teacher->subject, name, failure);
    if (!made) return Html(res, LoginPage("Serwer nie może zapisać klasy."), 503);
    SeeOther(res, "/nauczyciel/klasa/" + std::to_string(made->id));
  }

  void TeacherClass(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = PageTeacher(req, res);
    if (!teacher) return;
    const std::optional<ClassInfo> klass = PageClass(req.matches[1], *teacher, res);
    // When klass is empty, PageClass has already written the answer, so there is nothing left to
    // do.
    if (klass) Html(res, ClassPage(*klass, LoadClass(*klass), picture, std::time(nullptr)));
  }

  void TeacherCsv(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = PageTeacher(req, res);
    if (!teacher) return;
    const std::optional<ClassInfo> klass = PageClass(req.matches[1], *teacher, res);
    if (!klass) return;
    std::vector<history::Learner> plain;
    // LoadClass returns a temporary that lives until the loop ends, so its learners can be moved
    // out instead of copied.
    for (ClassLearner& l : LoadClass(*klass)) plain.push_back(std::move(l.learner));
    // The file is named by the class's id, not its name: digits need no quoting or encoding in a
    // header.
    res.set_header("Content-Disposition",
                   "attachment; filename=\"klasa-" + std::to_string(klass->id) + ".csv\"");
    res.set_header("Cache-Control", "no-store");
    res.set_content(history::ClassCsv(plain), "text/csv; charset=utf-8");
  }

  void TeacherLearner(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = PageTeacher(req, res);
    if (!teacher) return;
    const std::optional<ClassInfo> klass = PageClass(req.matches[1], *teacher, res);
    if (!klass) return;
    const std::optional<std::int64_t> id = Number(req.matches[2]);
    const std::optional<LearnerInfo> learner = id ? accounts.LearnerById(*id) : std::nullopt;
    // PageClass has shown that the class is this teacher's; this ties the learner to that class.
    // Both checks are needed, since LearnerById finds learners of every class.
    if (!learner || learner->classId != klass->id)
      return Html(res, LoginPage("Nie ma takiego ucznia w tej klasie."), 404);
    Html(res, LearnerPage(*klass, LoadLearner(*learner), picture));
  }

  // Serves both a first join and a later return: a new name in the class is added with its PIN, a
  // known one must give the PIN it was added with. The answer is 201 for the first and 200 for the
  // second.
  void Join(const httplib::Request& req, httplib::Response& res) {
    const std::optional<json> body = Body(req, res);
    if (!body) return;
    const std::string code = CleanCode(Field(*body, "code"));
    const std::string name = CleanName(Field(*body, "name"));
    const std::string pin = Field(*body, "pin");
    if (code.empty()) return Refuse(res, 400, "Kod klasy to 8 liter i cyfr.");
    if (name.empty()) return Refuse(res, 400, "Imię: od 1 do 40 znaków.");
    if (pin.size() != 4 || pin.find_first_not_of("0123456789") != std::string::npos)
      return Refuse(res, 400, "PIN to 4 cyfry.");
    // The same key as in CheckTeacher, so wrong class codes and wrong teacher passwords from one
    // address add up to one lock.
    const std::string from = "A:" + Address(req);
    if (const int wait = lockouts.LockedFor(from)) {
      res.set_header("Retry-After", std::to_string(wait));
      return Refuse(res, 429, "Zbyt wiele błędnych prób; spróbuj za kilka minut.");
    }
    const std::optional<ClassInfo> klass = accounts.ClassByCode(code);
    if (!klass) {
      lockouts.Failed(from);
      return Refuse(res, 404, "Nie ma klasy o tym kodzie.");
    }
    // The class id is part of the key, so the same first name in two classes is counted
    // separately.
    const std::string key = "L:" + std::to_string(klass->id) + ":" + name;
    if (const int wait = lockouts.LockedFor(key)) {
      res.set_header("Retry-After", std::to_string(wait));
      return Refuse(res, 429, "Zbyt wiele błędnych PIN-ów; spróbuj za kilka minut.");
    }
    std::optional<LearnerInfo> learner;
    int status = 200;
    // The second round is for two requests that add the same name at once. Both find nobody and
    // one insert wins; the other gets "exists", goes round again, finds the new row and has its
    // PIN checked like any returning learner.
    for (int attempt = 0; attempt < 2 && !learner; ++attempt) {
      if (const auto known = accounts.Learner(klass->id, name)) {
        if (!SecretMatches(known->second, pin)) {
          // Counts against this name in this class and not against the address, so one learner's
          // wrong PINs do not lock out others who share the connection.
          lockouts.Failed(key);
          return Refuse(res, 403, "To imię jest już w klasie, a PIN się nie zgadza.");
        }
        learner = known->first;
        break;
      }
      std::string hash;
      if (!HashSecret(pin, true, hash)) return Refuse(res, 503, "Serwer nie może teraz przyjąć ucznia.");
      history::Status failure;
      learner = accounts.AddLearner(klass->id, name, hash, failure);
      // Only "exists" leads to another round; any other failure of the store is answered at once.
      if (!learner && failure.reason != "exists") return Refuse(res, 503, "Serwer nie może zapisać ucznia.");
      if (learner) {
        status = 201;
        // Only the request that really added the learner gets here, so the run store is made once
        // for a new id.
        if (!stores.Make(learner->id, failure)) return Refuse(res, 503, "Serwer nie może zapisać ucznia.");
      }
    }
    if (!learner) return Refuse(res, 503, "Serwer nie może zapisać ucznia.");
    lockouts.Succeeded(key);
    const std::string token =
        accounts.StartSession(Role::kLearner, learner->id, std::time(nullptr) + options.sessionSeconds);
    if (token.empty()) return Refuse(res, 503, "Serwer nie może zapisać sesji.");
    SetSession(req, res, token);
    Reply(res, {{"role", "learner"}, {"name", learner->name}, {"class", klass->name}}, status);
  }

  void Me(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> session = SessionOf(req);
    if (!session) return Refuse(res, 401, "Brak ważnej sesji.");
    if (session->role == Role::kTeacher)
      return Reply(res, {{"role", "teacher"}, {"name", accounts.TeacherName(session->subject)}});
    const std::optional<LearnerInfo> learner = accounts.LearnerById(session->subject);
    const std::optional<ClassInfo> klass = learner ? accounts.ClassById(learner->classId) : std::nullopt;
    // A session can outlast its learner or class; it is then answered like no session, and the
    // page asks to join again.
    if (!learner || !klass) return Refuse(res, 401, "Brak ważnej sesji.");
    Reply(res, {{"role", "learner"}, {"name", learner->name}, {"class", klass->name}});
  }

  // Needs no valid session: an expired or missing one is answered with ok too, and the cookie is
  // cleared either way.
  void Logout(const httplib::Request& req, httplib::Response& res) {
    const std::string token = CookieToken(req);
    if (!token.empty()) accounts.EndSession(token);
    res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    Reply(res, {{"ok", true}});
  }

  void NewClass(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = Need(req, res, Role::kTeacher);
    if (!teacher) return;
    const std::optional<json> body = Body(req, res);
    if (!body) return;
    const std::string name = CleanName(Field(*body, "name"));
    if (name.empty()) return Refuse(res, 400, "Nazwa klasy: od 1 do 40 znaków.");
    if (accounts.Classes(teacher->subject).size() >= 200) return Refuse(res, 400, "Za dużo klas.");
    history::Status failure;
    const std::optional<ClassInfo> made = accounts.AddClass(teacher->subject, name, failure);
    if (!made) return Refuse(res, 503, "Serwer nie może zapisać klasy.");
    Reply(res, {{"id", made->id}, {"name", made->name}, {"code", made->code}}, 201);
  }

  void ClassList(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = Need(req, res, Role::kTeacher);
    if (!teacher) return;
    // Made an array explicitly, so that a teacher without classes gets [] and not null.
    json list = json::array();
    for (const ClassInfo& c : accounts.Classes(teacher->subject))
      list.push_back({{"id", c.id}, {"name", c.name}, {"code", c.code}});
    Reply(res, {{"classes", list}});
  }

  void LearnerList(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = Need(req, res, Role::kTeacher);
    if (!teacher) return;
    const std::optional<ClassInfo> klass = OwnClass(req.matches[1], *teacher, res);
    if (!klass) return;
    json list = json::array();
    for (const LearnerInfo& l : accounts.Learners(klass->id))
      list.push_back({{"id", l.id}, {"name", l.name}});
    Reply(res, {{"learners", list}});
  }

  // The learner's runs as the history's export.
  void SendRuns(std::int64_t learner, httplib::Response& res) {
    std::vector<history::StoredRun> runs;
    std::vector<history::KeyTotal> keys;
    history::Status status;
    if (!stores.Read(learner, runs, keys, status))
      return Refuse(res, 503, "Historii ucznia nie da się odczytać: " + status.reason);
    res.set_content(history::ExportJson(runs, keys), "application/json; charset=utf-8");
  }

  void OwnRuns(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> learner = Need(req, res, Role::kLearner);
    // The id comes from the session and not from the request, so a learner cannot ask for someone
    // else's runs.
    if (learner) SendRuns(learner->subject, res);
  }

  void LearnerRuns(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> teacher = Need(req, res, Role::kTeacher);
    if (!teacher) return;
    const std::optional<ClassInfo> klass = OwnClass(req.matches[1], *teacher, res);
    if (!klass) return;
    // This route takes any text between the slashes, unlike the \d+ of the pages, so Number has to
    // sort out what is not an id.
    const std::optional<std::int64_t> id = Number(req.matches[2]);
    const std::optional<LearnerInfo> learner = id ? accounts.LearnerById(*id) : std::nullopt;
    if (!learner || learner->classId != klass->id)
      return Refuse(res, 404, "Nie ma takiego ucznia w tej klasie.");
    SendRuns(learner->id, res);
  }

  void AddRuns(const httplib::Request& req, httplib::Response& res) {
    const std::optional<Session> learner = Need(req, res, Role::kLearner);
    if (!learner) return;
    // Taken before the body is parsed, so a refused upload costs little. The key is the learner,
    // so learners behind one address do not use up each other's allowance.
    if (const int wait = perLearner.Take(std::to_string(learner->subject))) {
      res.set_header("Retry-After", std::to_string(wait));
      return Refuse(res, 429, "Zbyt wiele przesłanych przebiegów naraz; spróbuj za chwilę.");
    }
    // Body is not used here, because ParseExport wants the text itself and not a parsed object.
    if (req.get_header_value("Content-Type").compare(0, 16, "application/json") != 0)
      return Refuse(res, 415, "Oczekiwano danych JSON (Content-Type: application/json).");
    std::vector<history::StoredRun> runs;
    std::string error;
    if (!history::ParseExport(req.body, runs, error)) return Refuse(res, 400, "Zły przebieg: " + error);
    if (runs.empty() || runs.size() > kMaxRuns)
      return Refuse(res, 400, "Od 1 do " + std::to_string(kMaxRuns) + " przebiegów naraz.");
    // Accepts runs dated up to a day ahead (86400 seconds), for devices whose clock is fast.
    const std::int64_t latest = std::time(nullptr) + 86400;
    // The body is parsed a second time only to see whether each run had a uid of its own, which
    // the parsed runs no longer show. This counts on runs[i] being entry i of the "runs" array, so
    // ParseExport must keep the order and skip none.
    const json raw = json::parse(req.body, nullptr, false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // Each run is checked before anything is stored, so one bad run refuses the whole upload;
      // its number, counted from 1, is in the message.
      const history::StoredRun& run = runs[i];
      const std::string which = "przebieg " + std::to_string(i + 1) + ": ";
      // The uid made up by the export's reader for a run without one is no uid of the page's.
      if (!raw.is_object() || !raw.at("runs").at(i).contains("uid") || !GoodUid(run.uid))
        return Refuse(res, 400, which + "brak identyfikatora (uid) albo zły.");
      if (run.at < 1577836800 || run.at > latest) return Refuse(res, 400, which + "zła data.");
      // The limit holds for each of the two lists by itself: 400 key rows and 400 wrong-press rows
      // pass together.
      if (run.tally.keys.size() > kMaxRows || run.tally.wrong.size() > kMaxRows)
        return Refuse(res, 400, which + "za dużo wierszy klawiszy.");
      if (run.grade.size() > 40 || run.altRule.size() > 40 || run.local.size() > 40)
        return Refuse(res, 400, which + "za długie pole.");
    }
    history::Status status;
    std::size_t added = 0;
    if (!stores.Add(learner->subject, runs, added, status)) {
      // Only a busy store is worth a quick retry, so only then is the page told to come back in 2
      // seconds.
      if (status.failure == history::Failure::kBusy) res.set_header("Retry-After", "2");
      return Refuse(res, 503, "Przebiegów nie da się zapisać: " + status.reason);
    }
    Reply(res, {{"received", runs.size()}, {"added", added}});
  }

  void ServeFile(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path;
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
      return Refuse(res, 400, "Zła ścieżka.");
    // Looks at the path part by part and refuses any that starts with a dot: ".." would lead out
    // of the page's folder, and the others are hidden files. Empty parts, as in "a//b", pass.
    std::stringstream parts(path.substr(1));
    for (std::string part; std::getline(parts, part, '/');)
      if (part == ".." || part == "." || (!part.empty() && part[0] == '.')) {
        res.status = 404;
        return res.set_content("Nie ma takiego pliku.\n", "text/plain; charset=utf-8");
      }
    // A path that ends in a slash means the index of that folder: "/" becomes "/index.html".
    if (path.back() == '/') path += "index.html";
    const std::string file = options.page + path;
    struct stat info;
    std::string served = file;
    bool gzip = false;
    const std::string accepts = req.get_header_value("Accept-Encoding");
    // A ready-made .gz beside the file is preferred when the client takes gzip. Whichever branch
    // is taken, info ends up describing the file that is sent, which the ETag depends on.
    if (accepts.find("gzip") != std::string::npos && RegularFile(file + ".gz", info)) {
      served = file + ".gz";
      gzip = true;
    } else if (!RegularFile(file, info)) {
      res.status = 404;
      return res.set_content("Nie ma takiego pliku.\n", "text/plain; charset=utf-8");
    }
    // Size and time of change, so 1200 bytes packed give a tag like "1200-1700000000-gz". The
    // ending keeps the packed and plain forms apart even if the numbers agree.
    const std::string tag = "\"" + std::to_string(info.st_size) + "-" + std::to_string(info.st_mtime) +
                            (gzip ? "-gz" : "") + "\"";
    res.set_header("ETag", tag);
    // Tells caches that the answer depends on Accept-Encoding, so a packed copy is not handed to a
    // client that cannot unpack it.
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("X-Content-Type-Options", "nosniff");
    // The page's files keep their names from one version to the next: always asked again,
    // answered 304 while they stay the same.
    res.set_header("Cache-Control", "no-cache");
    // An exact comparison: a header with several tags does not match and simply gets the whole
    // file. The headers set above go out with the 304 as well.
    if (req.get_header_value("If-None-Match") == tag) {
      res.status = 304;
      return;
    }
    std::string content;
    if (!ReadWhole(served, content)) return Refuse(res, 500, "Pliku strony nie da się odczytać.");
    // The type is taken from file, not from served, whose .gz ending would hide the real
    // extension.
    if (!gzip) return res.set_content(std::move(content), TypeOf(file));
    // A body of known length from a provider is sent as it is: the library compresses only
    // bodies set whole.
    res.set_header("Content-Encoding", "gzip");
    // The library calls the provider after this method has returned, so the lambda shares
    // ownership of the content; a reference to the local string would dangle.
    auto shared = std::make_shared<const std::string>(std::move(content));
    res.set_content_provider(shared->size(), TypeOf(file),
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(shared->data() + offset, length);
                             });
  }

  void Routes() {
    http.set_payload_max_length(kMaxBody);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    // An open connection holds a worker thread while it waits for the next request, so idle ones
    // are dropped after 5 seconds.
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1000);
    // An answer's headers and body go out at once, not held back for the client's delayed ACK.
    http.set_tcp_nodelay(true);
    // The library takes ownership of the pool and deletes it. options.connections is the number of
    // threads, and so of connections served at once.
    http.new_task_queue = [this] { return new httplib::ThreadPool(options.connections); };
    // Handled ends the request with the 429 that Limited wrote; Unhandled lets it go on to the
    // routes. The app's own files take no token, so loading a page made of many files does not use
    // up the allowance for API calls.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const bool limited =
          (req.path.compare(0, 5, "/api/") == 0 || req.path.compare(0, 10, "/nauczyciel") == 0) &&
          Limited(req, res);
      if (!limited) res.set_header("Referrer-Policy", "same-origin");
      return limited ? httplib::Server::HandlerResponse::Handled
                     : httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
          // An answer that a handler has already filled is left alone. What remains are errors
          // raised by the library itself, such as an unknown address or a body over the limit,
          // which get a JSON reason here.
          if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
          if (res.status == 413)
            Refuse(res, 413, "Zapytanie jest za duże.");
          else if (res.status == 404)
            Refuse(res, 404, "Nie ma takiego adresu.");
          else if (res.status == 400)
            Refuse(res, 400, "Złe zapytanie.");
          return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
      // The exception arrives as a pointer, and throwing it again is the way to tell its type.
      // Other errors give a general 500 without their text.
      try {
        std::rethrow_exception(error);
      } catch (const Unavailable&) {
        // The database is out of reach for now: the page sends again after the wait.
        res.set_header("Retry-After", "2");
        Refuse(res, 503, "Baza danych serwera jest chwilowo niedostępna; spróbuj za chwilę.");
      } catch (...) {
        Refuse(res, 500, "Błąd serwera.");
      }
    });
    // Wraps a member function in the callable the library expects. It keeps this, so the Impl must
    // stay where it is for as long as http can call it.
    const auto bind = [this](void (Impl::*handler)(const httplib::Request&, httplib::Response&)) {
      return [this, handler](const httplib::Request& req, httplib::Response& res) {
        (this->*handler)(req, res);
      };
    };
    http.Post("/api/nauczyciel/logowanie", bind(&Impl::TeacherLogin));
    http.Post("/api/dolacz", bind(&Impl::Join));
    http.Post("/api/wyloguj", bind(&Impl::Logout));
    http.Get("/api/ja", bind(&Impl::Me));
    http.Get("/api/klasy", bind(&Impl::ClassList));
    http.Post("/api/klasy", bind(&Impl::NewClass));
    http.Get(R"(/api/klasy/([^/]+)/uczniowie)", bind(&Impl::LearnerList));
    http.Get(R"(/api/klasy/([^/]+)/uczniowie/([^/]+)/przebiegi)", bind(&Impl::LearnerRuns));
    http.Get("/api/przebiegi", bind(&Impl::OwnRuns));
    http.Post("/api/przebiegi", bind(&Impl::AddRuns));
    http.Get("/nauczyciel", bind(&Impl::TeacherHome));
    http.Post("/nauczyciel/logowanie", bind(&Impl::TeacherFormLogin));
    http.Post("/nauczyciel/wyloguj", bind(&Impl::TeacherFormLogout));
    http.Post("/nauczyciel/klasy", bind(&Impl::TeacherFormClass));
    http.Get(R"(/nauczyciel/klasa/(\d+)\.csv)", bind(&Impl::TeacherCsv));
    http.Get(R"(/nauczyciel/klasa/(\d+))", bind(&Impl::TeacherClass));
    http.Get(R"(/nauczyciel/klasa/(\d+)/uczen/(\d+))", bind(&Impl::TeacherLearner));
    // Routes are tried in the order they were added, so this has to come after the API's own
    // routes and before the files: an unknown API address then gets a JSON 404, not a search for a
    // file.
    http.Get(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
      Refuse(res, 404, "Nie ma takiego adresu.");
    });
    // Matches every GET path, so a GET route added below it would never be reached.
    http.Get(R"(/.*)", bind(&Impl::ServeFile));
  }
};

ClassServer::ClassServer(Accounts& accounts, RunStore& runs, ServerOptions options)
    : impl_(std::make_unique<Impl>(accounts, runs, std::move(options))) {
  // Only after Impl is complete and in its final place, because the handlers keep a pointer to it.
  impl_->Routes();
}

// Defined here, where Impl is a complete type, as destroying the unique_ptr requires.
ClassServer::~ClassServer() = default;

// With port 0 the system picks a free port and the result tells which; otherwise the result is the
// given port, or -1 when it cannot be bound.
int ClassServer::Bind(const std::string& host, int port) {
  if (port == 0) return impl_->http.bind_to_any_port(host);
  return impl_->http.bind_to_port(host, port) ? port : -1;
}

// Serves on the calling thread and returns only when the server stops, so Bind must have succeeded
// first.
bool ClassServer::Listen() { return impl_->http.listen_after_bind(); }

// Listen keeps its own thread busy, so this is called from another one or from a handler.
void ClassServer::Stop() { impl_->http.stop(); }

}  // namespace tasto::server
