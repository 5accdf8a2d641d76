/*
 * Keeps one SQLite store per learner behind a least-recently-used cache. Make, Add and Read get
 * the learner's entry from Take, lock that entry, then have Open fill it if it holds no store yet.
 * The cache's mutex covers only the list and the map and is released before the entry's lock is
 * taken, so slow database work holds up requests for the same learner only. Progress goes around
 * all this and reads the file by its path.
 */
#include "app/server/learner_stores.h"

#include <sys/stat.h>

#include <algorithm>

#include "history/sqlite_statement.h"

namespace tasto::server {

LearnerStores::LearnerStores(std::string folder, std::size_t capacity)
    : folder_(std::move(folder)), capacity_(std::max<std::size_t>(capacity, 1)) {}

LearnerStores::~LearnerStores() = default;

std::string LearnerStores::PathOf(std::int64_t learner) const {
  return folder_ + "/" + std::to_string(learner) + ".sqlite";
}

std::shared_ptr<LearnerStores::Entry> LearnerStores::Take(
    std::int64_t learner, std::vector<std::unique_ptr<history::Store>>& closing) {
  std::lock_guard lock(mutex_);
  auto found = open_.find(learner);
  if (found != open_.end()) {
    // Splicing moves the node without invalidating iterators, so the slot's saved position stays
    // right.
    order_.splice(order_.begin(), order_, found->second.at);
  } else {
    order_.push_front(learner);
    found = open_.emplace(learner, Slot{std::make_shared<Entry>(), order_.begin()}).first;
  }
  // This copy raises the use count to at least 2, which marks the entry as held until the caller
  // lets go of it.
  std::shared_ptr<Entry> taken = found->second.entry;
  // The least recently used go first; one a request holds stays until a later pass.
  for (auto it = std::prev(order_.end()); open_.size() > capacity_ && it != order_.begin();) {
    // With capacity 2 and order C, B, A, an idle A is dropped; if A is held, B is tried, and C,
    // just taken, never is.
    const auto slot = open_.find(*it);
    // Found before the erase, which would invalidate the iterator.
    const auto before = std::prev(it);
    // A count of 1 means the map alone holds the entry, and it cannot rise here, as copies are
    // made only under the mutex.
    if (slot->second.entry.use_count() == 1) {
      if (slot->second.entry->store) closing.push_back(std::move(slot->second.entry->store));
      open_.erase(slot);
      order_.erase(it);
    }
    it = before;
  }
  return taken;
}

// The caller must hold the entry's lock.
bool LearnerStores::Open(std::int64_t learner, Entry& entry, history::Status& status) {
  if (entry.store) return true;
  entry.store = history::Store::Open(PathOf(learner), history::Store::Access::kWrite, 5000, status);
  if (!entry.store) return false;
  // An accepted run survives a power cut too, not just the server's end; a learner's pages
  // stay few, so a small cache serves them.
  if (!history::Exec(entry.store->Handle(), "PRAGMA synchronous=FULL; PRAGMA cache_size=-256", status)) {
    // Dropped so that no later request finds a store without the synced setting.
    entry.store.reset();
    return false;
  }
  return true;
}

bool LearnerStores::Make(std::int64_t learner, history::Status& status) {
  // Declared before the entry and its lock, so it is destroyed last: evicted stores close with
  // neither lock held.
  std::vector<std::unique_ptr<history::Store>> closing;
  const std::shared_ptr<Entry> entry = Take(learner, closing);
  std::lock_guard use(entry->use);
  return Open(learner, *entry, status);
}

bool LearnerStores::Add(std::int64_t learner, const std::vector<history::StoredRun>& runs, std::size_t& added,
                        history::Status& status) {
  std::vector<std::unique_ptr<history::Store>> closing;
  const std::shared_ptr<Entry> entry = Take(learner, closing);
  std::lock_guard use(entry->use);
  if (!Open(learner, *entry, status)) return false;
  if (entry->store->Add(runs, added, status)) return true;
  // A store that failed is opened afresh next time.
  entry->store.reset();
  return false;
}

bool LearnerStores::Read(std::int64_t learner, std::vector<history::StoredRun>& runs,
                         std::vector<history::KeyTotal>& keys, history::Status& status) {
  runs.clear();
  keys.clear();
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    known = open_.count(learner) != 0;
  }
  struct stat info;
  if (!known && !(stat(PathOf(learner).c_str(), &info) == 0 && S_ISREG(info.st_mode))) return true;
  std::vector<std::unique_ptr<history::Store>> closing;
  const std::shared_ptr<Entry> entry = Take(learner, closing);
  std::lock_guard use(entry->use);
  if (!Open(learner, *entry, status)) return false;
  // If the totals fail, runs may already be filled, so the output counts only on true.
  if (entry->store->Runs(true, runs, status) && entry->store->KeyTotals(keys, status)) return true;
  entry->store.reset();
  return false;
}

bool LearnerStores::Progress(std::int64_t learner, history::Progress& progress, history::Status& status) {
  progress = {};
  const std::string path = PathOf(learner);
  struct stat info;
  // No file means empty progress and success, not an error.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  return history::LoadProgress(path, progress, status);
}

std::size_t LearnerStores::OpenCount() {
  std::lock_guard lock(mutex_);
  return open_.size();
}

}  // namespace tasto::server
