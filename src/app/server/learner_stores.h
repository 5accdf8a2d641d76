// The learners' history stores as the class server uses them: each learner's runs in a store
// of their own (uczniowie/ID.sqlite, history/history_store.h), kept open between requests in a
// bounded cache, so that an upload costs its commit and not an open, a schema check and a
// close (which in WAL mode also copies the log into the file and deletes it). A learner's
// store serves one request at a time; the least recently used are closed beyond the bound.
// Every commit of an upload is synced (synchronous=FULL) before it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/server/run_store.h"
#include "history/history_store.h"

namespace tasto::server {

class LearnerStores final : public RunStore {
 public:
  // folder holds the stores (made when missing); at most capacity kept open (at least 1).
  LearnerStores(std::string folder, std::size_t capacity);
  ~LearnerStores() override;
  LearnerStores(const LearnerStores&) = delete;
  LearnerStores& operator=(const LearnerStores&) = delete;

  std::string PathOf(std::int64_t learner) const;
  // Makes the learner's store (a new learner's, as they join), so that their first upload
  // finds it made.
  bool Make(std::int64_t learner, history::Status& status) override;
  // Adds the runs in one transaction, committed and synced when it returns true; a run whose
  // uid the store holds is skipped (added counts the others).
  bool Add(std::int64_t learner, const std::vector<history::StoredRun>& runs, std::size_t& added,
           history::Status& status) override;
  // The learner's runs with their key rows and the key totals; none for a learner who never
  // sent one (no store is made for a read).
  bool Read(std::int64_t learner, std::vector<history::StoredRun>& runs, std::vector<history::KeyTotal>& keys,
            history::Status& status) override;
  // What the teacher's views show, read from the store's file apart from the cache.
  bool Progress(std::int64_t learner, history::Progress& progress, history::Status& status) override;
  std::size_t OpenCount();

 private:
  struct Entry {
    std::mutex use;  // one request at a time in this store
    std::unique_ptr<history::Store> store;
  };
  // The learner's entry, made when missing and moved to the front; entries beyond the bound
  // that no request holds go into closing, to be closed by the caller outside the lock.
  std::shared_ptr<Entry> Take(std::int64_t learner, std::vector<std::unique_ptr<history::Store>>& closing);
  bool Open(std::int64_t learner, Entry& entry, history::Status& status);

  const std::string folder_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::list<std::int64_t> order_;  // most recently used first
  struct Slot {
    std::shared_ptr<Entry> entry;
    std::list<std::int64_t>::iterator at;
  };
  std::unordered_map<std::int64_t, Slot> open_;
};

}  // namespace tasto::server
