// tastopisarz-text (--to-utf8 | --from-utf8) (FILE | -) [-o OUTPUT]
// Converts lesson material files between Mazovia and UTF-8.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/messages.h"
#include "app/text_tool.h"

int main(int argc, char** argv) {
  std::error_code ignored;
  tasto::app::SetUpMessages(std::filesystem::read_symlink("/proc/self/exe", ignored).string());
  // The converted text goes straight into standard output as the shell opened it (appending
  // where it says >>), so that a failed write is reported with its reason.
  return tasto::app::RunTextTool({argv + 1, argv + argc}, std::cin, std::cout, std::cerr, STDOUT_FILENO);
}
