// tastopisarz: the program in an SDL2 window. Its directory (where it reads and writes its
// files) is the one its executable lies in.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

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
  (void)argc;
  try {
    // The machine's destructor gives the window back on every way out, the exceptions
    // included.
    pc::SdlMachine machine({.program_path = ExecutablePath(argv[0])});
    return tasto::RunProgram(machine, std::nullopt);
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
