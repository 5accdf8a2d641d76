/*
 * Parses the command line and passes the result to the converter; when parsing already yields an
 * exit code, that is returned and nothing is converted.
 */
#include "app/text_tool.h"

#include <optional>

#include "app/command_line.h"
#include "material/text_convert.h"

namespace tasto::app {

int RunTextTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                std::optional<int> out_descriptor) {
  TextCommand command;
  if (const std::optional<int> exit = ParseTextCommand(args, command, out, err)) return *exit;
  return ConvertMaterialFile(command.to_utf8, command.input, command.output, in, out, err, out_descriptor);
}

}  // namespace tasto::app
