// The command tastopisarz-text: its command line, then the conversion of one lesson file
// (ConvertMaterialFile).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tasto::app {

// args excludes the program name; in is read for the FILE "-". The converted text for
// standard output goes into out_descriptor where one is given (the program's own standard
// output), else into out; help and version texts go to out. Returns the exit code: 0 done
// (or --help, --version), 1 a character at fault, 2 a usage error, 3 a file that cannot be
// read or written.
int RunTextTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                std::optional<int> out_descriptor = std::nullopt);

}  // namespace tasto::app
