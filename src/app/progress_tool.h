// The command tastopisarz-postepy: its command line, then the report, export, import or class
// report it asks for (src/history/ does the work).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_folder.h"

namespace tasto::app {

// args excludes the program name; executable is the running tool's own path (the program
// beside it decides the default folder). Returns the exit code: 0 done, 1 a history that
// cannot be read or written, 2 a usage error, 3 a file that cannot be read or written.
int RunProgressTool(const std::vector<std::string>& args, const std::string& executable,
                    const Environment& env, std::ostream& out, std::ostream& err);

}  // namespace tasto::app
