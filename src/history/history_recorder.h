// Records each run of a lesson in the store of the program's folder without ever holding the
// lesson up: the run is handed to a writer of its own (a thread where there are threads) and
// the lesson goes on at once. Whatever the store does — cannot be opened, is read-only, the
// disk is full, another program holds it locked for long, the file is damaged — no lesson
// notices: the failure is said once, through the say callback, and the runs that could not be
// written are tried again with the next one. A damaged file is moved aside
// (historia.sqlite.uszkodzony-YYYY-MM-DD) and a new store begun in its place.
#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/history_store.h"
#include "lessons/lesson_record.h"

namespace tasto::history {

class Recorder {
 public:
  struct Options {
    std::string folder{};                           // the program's folder, ending in '/'
    bool background = true;                         // false: each run is written as it is handed over
    int busy_ms = 2000;                             // how long a write waits for another program's lock
    std::function<std::time_t()> clock{};           // the host's wall clock; time() when empty
    std::function<void(const std::string&)> say{};  // the one message; standard error when empty
    bool closeAfterWrite = false;  // the store closed after each write (so that others may read it)
  };
  explicit Recorder(Options options);
  // Writes what is still waiting, then ends the writer.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void Record(const RunRecord& run);
  // A run already in the history's form (the page hands runs over so).
  void Record(StoredRun run);
  // An observer for StartOptions that hands each run to Record.
  RunObserver Observer();
  // Waits until every run handed over has been written or given up on.
  void Flush();

  std::string StorePath() const { return options_.folder + kStoreName; }

 private:
  struct Pending {
    RunRecord run;
    std::time_t at;
    std::optional<StoredRun> stored;  // when handed over as such
  };
  void StartWriter();
  void Work();
  void Write(std::vector<StoredRun>& runs);
  void Say(const std::string& text);

  Options options_;
  std::unique_ptr<Store> store_;
  bool said_ = false;
  bool given_up_ = false;           // a store of a newer program: never written
  std::vector<StoredRun> unsaved_;  // runs a failure kept back, tried again with the next

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Pending> queue_;
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

// Why a store could not be opened or written, in a few words of the user's language
// (text/messages.h), as the recorder's note and the history tool say it.
std::string DescribeStoreFailure(const Status& status);

// Moves a damaged store (and its WAL file) aside as historia.sqlite.uszkodzony-DATE (with
// -2, -3, … when that name is taken); returns the new name, or empty when it cannot.
std::string MoveAside(const std::string& path, std::time_t now);

}  // namespace tasto::history
