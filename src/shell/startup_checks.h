// The checks of the program's files at start: the program file itself, the four lesson
// material files and the presence of TAST.CFG.
#pragma once

#include <string>

namespace tasto {

// Returns only when the program file is unaltered, the lesson files pass their rules and
// TAST.CFG exists (or has just been written by the recovery prompt). A fault is reported
// as one line at the cursor; the keyboard vector is given back and the program ends with
// kBrokenFileExitCode (BrokenFileStop). A file that is there but cannot be read ends in the
// run-time error stop.
void CheckStartupFiles();

// Does the file hold the checksum that the build stamped into it? Reading it may end in
// the run-time error stop.
bool ProgramFileIntact(const std::string& path);

}  // namespace tasto
