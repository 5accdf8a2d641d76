// tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] [--no-intro] DIR SCRIPT
// Runs the program on the scripted machine with DIR as its directory; the runs of lessons are
// recorded in DIR/historia.sqlite as the program records them.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/replay_script.h"
#include "files/safe_file.h"
#include "history/history_recorder.h"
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
  // The runs go into DIR/historia.sqlite, as the program's own go into its folder.
  tasto::history::Recorder history({.folder = dir});
  try {
    const int code =
        tasto::RunProgram(machine, command.seed, {.skip_intro = command.no_intro, .run_observer = history.Observer()});
    std::cout << machine.ScreenText() << "exit " << code << "\n";
    return code;
  } catch (const pc::ScriptExhausted&) {
    std::cout << "waiting\n";
    return 0;
  }
}
