// The command tastopisarz-text: its command line, then the conversion of one lesson file
// (ConvertMaterialFile).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tasto::app {

// args excludes the program name; in is read for the FILE "-". Returns the exit code: 0 done
// (or --help, --version), 1 a character at fault, 2 a usage error, 3 a file that cannot be
// read or written.
int RunTextTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tasto::app
