// A teacher's view of many learners' stores: a learner by lesson matrix of best grades and
// speeds, the class's weakest keys, and a CSV table for a gradebook.
#pragma once

#include <string>
#include <vector>

#include "history/html_report.h"
#include "history/progress.h"

namespace tasto::history {

struct Learner {
  std::string name;  // as shown: the learner's name = ..., else the folder's
  std::string path;  // the store
  Progress progress;
  Status status;  // why the store could not be read, if it could not
};

std::string ClassText(const std::vector<Learner>& learners);
// One row a learner: runs, then for each lesson its best grade and best speed.
std::string ClassCsv(const std::vector<Learner>& learners);
std::string ClassHtml(const std::vector<Learner>& learners, const KeyboardPicture& picture);

// The key totals and wrong presses of all learners summed.
Progress ClassTotals(const std::vector<Learner>& learners);

}  // namespace tasto::history
