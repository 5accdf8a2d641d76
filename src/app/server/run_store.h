// The learners' runs as the class server keeps them, whatever holds them: each learner's own
// history store beside the accounts (SQLite), or the runs tables of the server's database
// (PostgreSQL). Either way a run is committed before Add returns true, and a run whose uid
// the learner's runs hold is not stored again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/history_store.h"
#include "history/progress.h"

namespace tasto::server {

class RunStore {
 public:
  virtual ~RunStore() = default;
  // Makes room for a new learner's runs as they join, so that their first upload finds it.
  virtual bool Make(std::int64_t learner, history::Status& status) = 0;
  // Adds the runs in one transaction, committed (and synced) when it returns true; added
  // counts the runs not held before.
  virtual bool Add(std::int64_t learner, const std::vector<history::StoredRun>& runs, std::size_t& added,
                   history::Status& status) = 0;
  // The learner's runs with their key rows, and the key totals; none for a learner who never
  // sent one.
  virtual bool Read(std::int64_t learner, std::vector<history::StoredRun>& runs,
                    std::vector<history::KeyTotal>& keys, history::Status& status) = 0;
  // What the teacher's views show of the learner (runs without their keys, the totals).
  virtual bool Progress(std::int64_t learner, history::Progress& progress, history::Status& status) = 0;
};

}  // namespace tasto::server
