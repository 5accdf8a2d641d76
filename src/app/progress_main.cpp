// tastopisarz-postepy [DIR] [--html FILE | --csv [--klawisze] | --json] [-o FILE] [--otworz]
// tastopisarz-postepy [DIR] --import FILE;  tastopisarz-postepy --klasa DIR... [--csv | --html FILE]
// The learner's history: reports, exports, an import, a class report.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/messages.h"
#include "app/progress_tool.h"

int main(int argc, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  tasto::app::SetUpMessages(self.string());
  return tasto::app::RunProgressTool({argv + 1, argv + argc}, error ? std::string(argv[0]) : self.string(),
                                     tasto::app::ProcessEnvironment(), std::cout, std::cerr);
}
