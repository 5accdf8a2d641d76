// The teacher's pages of the class server, drawn on the server as HTML with the history's
// SVG charts (history/html_report.h, history/class_report.h) and no script: the login form,
// the teacher's classes, a class (its learner by lesson matrix of best grades and speeds, the
// class's weakest keys and wrong-side Shift and Alt, who practised in the last seven days,
// the heat map of its errors) and each learner's history with the heat map.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/server/accounts.h"
#include "history/class_report.h"
#include "history/html_report.h"

namespace tasto::server {

struct ClassLearner {
  std::int64_t id = 0;
  history::Learner learner;  // name, progress, and why the store could not be read
};

std::string LoginPage(const std::string& message);
std::string ClassesPage(const std::string& teacher, const std::vector<ClassInfo>& classes,
                        const std::vector<std::size_t>& learner_counts);
std::string ClassPage(const ClassInfo& klass, const std::vector<ClassLearner>& learners,
                      const history::KeyboardPicture& picture, std::time_t now);
std::string LearnerPage(const ClassInfo& klass, const ClassLearner& learner,
                        const history::KeyboardPicture& picture);

}  // namespace tasto::server
