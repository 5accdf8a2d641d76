/*
 * Hands finished runs from the lesson to the store: Record stamps a run with the time and queues
 * it, Work takes the whole queue as one batch, and Write adds that batch to the store. mutex_
 * guards the queue and the stop and busy flags. The store, the kept-back runs and the one-message
 * flag have no lock, because one thread alone reaches them: the writer or, with background off,
 * the caller. A batch that fails stays in unsaved_ and goes in front of the next one.
 */
#include "history/history_recorder.h"

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "files/safe_file.h"
#include "text/messages.h"

namespace tasto::history {
namespace {

// Bounds the memory a store that keeps failing can take: beyond this many runs the oldest are
// dropped.
constexpr std::size_t kMostUnsaved = 100;

std::string UntrustedReason(const files::Outcome& outcome) {
  switch (outcome.fault) {
    case files::Fault::kForeignFolder: return text::Tr("the folder belongs to another user");
    case files::Fault::kOpenFolder: return text::Tr("other users can write to the folder");
    case files::Fault::kForeignLink: return text::Tr("it is a link of another user");
    default: return files::Describe(outcome);
  }
}

}  // namespace

std::string DescribeStoreFailure(const Status& status) {
  switch (status.failure) {
    case Failure::kCannotOpen: return text::Tr("cannot open the file (%s)", {status.reason});
    case Failure::kReadOnly: return text::Tr("the file or its folder is read-only");
    case Failure::kFull: return text::Tr("no space left on the disk");
    case Failure::kBusy: return text::Tr("another program holds the file");
    case Failure::kCorrupt: return text::Tr("the file is damaged (%s)", {status.reason});
    case Failure::kTooNew: return text::Tr("a newer version of the program wrote the file");
    default: return status.reason;
  }
}

// A rename would replace an existing file, so a free name is looked for first. symlink_status
// makes a dangling link count as taken too. The database moves before its WAL: if that first
// rename fails, nothing has been touched.
std::string MoveAside(const std::string& path, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  std::error_code error;
  std::string aside = path + ".uszkodzony-" + date;
  for (int n = 2;
       std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found; ++n)
    aside = path + ".uszkodzony-" + date + "-" + std::to_string(n);
  std::filesystem::rename(path, aside, error);
  if (error) return "";
  // The WAL belongs to the damaged file; the shared-memory index is rebuilt from it.
  std::filesystem::rename(path + "-wal", aside + "-wal", error);
  std::filesystem::remove(path + "-shm", error);
  return aside;
}

Recorder::Recorder(Options options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = [] { return std::time(nullptr); };
}

// worker_ is tested without the lock, so background runs must be handed over from one thread at a
// time.
void Recorder::StartWriter() {
  // The writer begins with the first run handed over: a start of the program that records
  // nothing makes no thread.
  if (worker_.joinable()) return;
  // The writer takes no signals: they stay with the threads of the program, whose handlers
  // expect them there (the terminal's given back on SIGTERM).
  sigset_t all, previous;
  sigfillset(&all);
  // A new thread inherits the signal mask of its creator, so everything is blocked just before the
  // thread is made and the caller's mask put back right after.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  worker_ = std::thread([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

Recorder::~Recorder() {
  if (worker_.joinable()) {
    {
      // stop_ changes under the lock, or the writer could miss the wake-up between testing its
      // condition and going to sleep. Work empties the queue before it heeds stop_.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
}

// The observer holds a bare pointer to this recorder, which must outlive it.
RunObserver Recorder::Observer() {
  return [this](const RunRecord& run) { Record(run); };
}

void Recorder::Record(const RunRecord& run) {
  // The time is taken at the handover, so a write that waits for a lock does not shift the run's
  // date.
  const std::time_t at = options_.clock();
  if (!options_.background) {
    std::vector<StoredRun> runs{MakeStoredRun(run, at)};
    Write(runs);
    return;
  }
  StartWriter();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({run, at, std::nullopt});
  }
  wake_.notify_all();
}

void Recorder::Record(StoredRun run) {
  if (!options_.background) {
    std::vector<StoredRun> runs{std::move(run)};
    Write(runs);
    return;
  }
  StartWriter();
  {
    std::lock_guard lock(mutex_);
    const std::time_t at = static_cast<std::time_t>(run.at);
    queue_.push_back({RunRecord{}, at, std::move(run)});
  }
  wake_.notify_all();
}

void Recorder::Flush() {
  std::unique_lock lock(mutex_);
  // The queue is already empty while its batch is being written, hence the test of busy_. A batch
  // that failed counts as done too: its runs may still sit in unsaved_.
  done_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void Recorder::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) {
      // Stopped with nothing left but what a failure kept back: one more try.
      lock.unlock();
      std::vector<StoredRun> none;
      if (!unsaved_.empty()) Write(none);
      lock.lock();
      break;
    }
    std::vector<StoredRun> runs;
    while (!queue_.empty()) {
      Pending& next = queue_.front();
      runs.push_back(next.stored ? std::move(*next.stored) : MakeStoredRun(next.run, next.at));
      queue_.pop_front();
    }
    // Set before the lock is released, so that Flush cannot see an empty queue and an idle writer
    // while a batch is on its way.
    busy_ = true;
    lock.unlock();
    Write(runs);
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
  done_.notify_all();
}

// One message for the recorder's whole life: after a note about a damaged file, a later failure
// stays silent. With a writer, the callback runs on its thread.
void Recorder::Say(const std::string& text) {
  if (said_) return;
  said_ = true;
  if (options_.say)
    options_.say(text);
  else
    std::cerr << text << "\n";
}

void Recorder::Write(std::vector<StoredRun>& runs) {
  if (given_up_) return;
  unsaved_.insert(unsaved_.end(), std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
  const std::string path = StorePath();
  // The store is the program's file as the others are: never in a folder of another user or
  // one that others may write to, never through another user's link.
  if (!store_) {
    const files::Outcome trusted = files::CheckProgramFile(path);
    // A kSystem fault does not end the attempt here: opening the store then succeeds or gives the
    // reason.
    if (!trusted.ok() && trusted.fault != files::Fault::kSystem) {
      given_up_ = true;
      Say("tastopisarz: " + text::Tr("cannot save the history in %s: %s; the lessons go on without it",
                                     {path, UntrustedReason(trusted)}));
      return;
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    Status status;
    if (!store_) store_ = Store::Open(path, Store::Access::kWrite, options_.busy_ms, status);
    std::size_t added = 0;
    if (store_ && store_->Add(unsaved_, added, status)) {
      unsaved_.clear();
      if (options_.closeAfterWrite) store_.reset();
      return;
    }
    store_.reset();
    // What a failure keeps back for the next attempt: the latest runs.
    if (unsaved_.size() > kMostUnsaved) unsaved_.erase(unsaved_.begin(), unsaved_.end() - kMostUnsaved);
    // Only the first attempt moves a damaged file, so a second failure ends the loop. When the
    // move succeeds, the second attempt writes the same unsaved_ runs to a new store.
    if (status.failure == Failure::kCorrupt && attempt == 0) {
      const std::string aside = MoveAside(path, options_.clock());
      if (!aside.empty()) {
        Say("tastopisarz: " + text::Tr("the history %s was damaged (%s): moved to %s, a new one begun",
                                       {path, status.reason, aside}));
        continue;
      }
    }
    // Other failures of the store leave given_up_ unset, so the next run tries them all again.
    if (status.failure == Failure::kTooNew) given_up_ = true;
    Say("tastopisarz: " + text::Tr("cannot save the history in %s: %s; the lessons go on without it",
                                   {path, DescribeStoreFailure(status)}));
    return;
  }
}

}  // namespace tasto::history
