// tastopisarz [--no-intro]: the program in an SDL2 window. Its folder (where it reads and
// writes its files) is the executable's own for a portable copy, or the user's data folder
// for an installed one (app/program_folder.h).
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/program_folder.h"
#include "pc/sdl/sdl_machine.h"
#include "shell/program.h"

namespace {

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  const std::filesystem::path named = std::filesystem::weakly_canonical(argv0 ? argv0 : "", error);
  return error ? std::string(argv0 ? argv0 : "tastopisarz") : named.string();
}

}  // namespace

int main(int argc, char** argv) {
  tasto::app::WindowCommand command;
  if (const std::optional<int> exit =
          tasto::app::ParseWindowCommand({argv + 1, argv + argc}, command, std::cout, std::cerr))
    return *exit;
  std::string error;
  const std::optional<tasto::app::ProgramFolder> folder =
      tasto::app::ChooseProgramFolder(ExecutablePath(argv[0]), tasto::app::ProcessEnvironment(), error);
  if (!folder || !tasto::app::PrepareProgramFolder(*folder, error)) {
    std::cerr << "tastopisarz: " << error << "\n";
    return 1;
  }
  try {
    // The machine's destructor gives the window back on every way out, the exceptions
    // included.
    pc::SdlMachine machine({.program_path = folder->program_path});
    return tasto::RunProgram(machine, std::nullopt, {.skip_intro = command.no_intro});
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  } catch (const std::exception& error) {
    std::cerr << "tastopisarz: " << error.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << "tastopisarz: unexpected failure\n";
    return 1;
  }
}
