// The class server: the page's files and a JSON API over HTTP (cpp-httplib), on the accounts
// and the learners' history stores (accounts.h).
//
//   POST /api/nauczyciel/logowanie {"name", "password"}   a teacher's session
//   POST /api/dolacz {"code", "name", "pin"}              a learner joins a class (or comes back)
//   POST /api/wyloguj                                     ends the session
//   GET  /api/ja                                          whose session this is
//   GET  /api/klasy, POST /api/klasy {"name"}             a teacher's classes; a new one
//   GET  /api/klasy/ID/uczniowie                          its learners (its teacher only)
//   GET  /api/klasy/ID/uczniowie/LID/przebiegi            a learner's runs (its teacher only)
//   GET  /api/przebiegi, POST /api/przebiegi {"runs"}      a learner's own runs; sending runs
//
// Runs are sent as in the history's JSON export; one whose uid the learner's store holds is
// not stored again, so a resend is harmless. A run is in the store, committed, before its
// answer goes out. Refusals: 400 a malformed request, 401 no session (or an expired or unknown
// one), 403 another's data or a wrong password or PIN, 404 no such class, 409 a name taken,
// 413 too large, 415 not JSON, 429 too many requests (with Retry-After), 503 the store failed
// (or its database cannot be reached: with Retry-After).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/server/accounts.h"
#include "app/server/run_store.h"

namespace tasto::server {

struct ServerOptions {
  std::string page;         // the page's folder
  int ratePerAddress = 30;  // API requests a second from one address (a burst of twice that)
  int runsPerLearner = 2;   // run uploads a second from one learner (a burst of 30)
  bool trustProxy = false;  // take the client's address from X-Forwarded-For when the peer is loopback
  std::int64_t sessionSeconds = 12 * 3600;
  std::size_t openStores = 1024;  // learners' stores kept open between requests
  // Connections served at once, each by a thread of its own while it stays open (up to 5 s
  // idle): a school's browsers keep theirs open between requests, and one more than this
  // waits until another closes.
  int connections = 512;
};

class ClassServer {
 public:
  ClassServer(Accounts& accounts, RunStore& runs, ServerOptions options);
  ~ClassServer();
  // Binds to host:port (port 0: any free one); the port bound, or -1.
  int Bind(const std::string& host, int port);
  // Serves until Stop.
  bool Listen();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tasto::server
