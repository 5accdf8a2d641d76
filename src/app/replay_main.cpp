// tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] [--no-intro] DIR SCRIPT
// Runs the program on the scripted machine with DIR as its directory.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/replay_script.h"
#include "files/safe_file.h"
#include "pc/scripted/scripted_machine.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  tasto::app::ReplayCommand command;
  if (const std::optional<int> exit =
          tasto::app::ParseReplayCommand({argv + 1, argv + argc}, command, std::cout, std::cerr))
    return *exit;

  // A script is a short text: a regular file only (no device, pipe or folder), never waited on.
  constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
  tasto::files::ReadResult read = tasto::files::ReadRegularFile(command.script, kMaxScriptBytes);
  if (!read.outcome.ok()) {
    std::cerr << command.script << ": cannot read the script: " << tasto::files::Describe(read.outcome)
              << "\n";
    return 2;
  }
  const std::string script = std::move(read.content);

  std::string dir = command.dir;
  if (dir.back() != '/') dir += '/';
  pc::ScriptedMachine::Options options;
  options.card = command.card;
  options.start_time_of_day_ms = command.start_time_of_day_ms;
  options.program_path = dir + "tastopisarz";
  pc::ScriptedMachine machine(options);
  if (const std::optional<tasto::app::ScriptError> error =
          tasto::app::LoadScript(machine, script, std::cout)) {
    std::cerr << command.script << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }
  try {
    const int code = tasto::RunProgram(machine, command.seed, {.skip_intro = command.no_intro});
    std::cout << machine.ScreenText() << "exit " << code << "\n";
    return code;
  } catch (const pc::ScriptExhausted&) {
    std::cout << "waiting\n";
    return 0;
  }
}
