// The history as text for a terminal: the last days with block sparklines of speed and
// precision, each lesson's best and latest run, the weakest keys and the wrong-side Shift and
// Alt presses. Polish, UTF-8.
#pragma once

#include <string>

#include "history/progress.h"

namespace tasto::history {

// A line of Unicode blocks (▁ … █), one a value, scaled from low to high.
std::string Sparkline(const std::vector<double>& values, double low, double high);

// The report of one learner's store (its path, named in the heading).
std::string TextReport(const Progress& progress, const std::string& path, int last_days = 14);

}  // namespace tasto::history
