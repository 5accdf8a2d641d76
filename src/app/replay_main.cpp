// tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] [--no-intro | --intro]
//                    [--polish-letters=...] DIR SCRIPT
// Runs the program on the scripted machine with DIR as its directory, with the preferences of
// DIR/tastopisarz.ini under those of the command line; the runs of lessons are recorded in
// DIR/historia.sqlite as the program records them.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/preferences.h"
#include "app/replay_script.h"
#include "files/safe_file.h"
#include "history/history_recorder.h"
#include "pc/scripted/scripted_machine.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  std::error_code ignored;
  tasto::app::SetUpMessages(std::filesystem::read_symlink("/proc/self/exe", ignored).string());
  tasto::app::ReplayCommand command;
  if (const std::optional<int> exit =
          tasto::app::ParseReplayCommand({argv + 1, argv + argc}, command, std::cout, std::cerr))
    return *exit;

  // A script is a short text: a regular file only (no device, pipe or folder), never waited on.
  constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
  tasto::files::ReadResult read = tasto::files::ReadRegularFile(command.script, kMaxScriptBytes);
  if (!read.outcome.ok()) {
    std::cerr << tasto::app::Tr("%s: cannot read the script: %s",
                                {command.script, tasto::files::Describe(read.outcome)})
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
  tasto::HostPreferences preferences = tasto::app::LoadPreferences(dir + "tastopisarz.ini", std::cerr);
  if (command.polish_letters) preferences.polishLetters = *command.polish_letters;
  const tasto::IntroChoice intro = command.intro      ? tasto::IntroChoice::kAlways
                                   : command.no_intro ? tasto::IntroChoice::kNever
                                                      : preferences.intro;
  const bool skip_intro = !tasto::app::IntroPlaysNow(intro, tasto::app::RecordFileOf(dir), std::cerr);
  if (const std::optional<tasto::app::ScriptError> error =
          tasto::app::LoadScript(machine, script, std::cout, preferences.polishLetters)) {
    std::cerr << command.script << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }
  // The runs go into DIR/historia.sqlite, as the program's own go into its folder.
  tasto::history::Recorder history({.folder = dir});
  try {
    const int code = tasto::RunProgram(
        machine, command.seed,
        {.skip_intro = skip_intro, .run_observer = history.Observer(), .polish_letters = preferences.polishLetters});
    std::cout << machine.ScreenText() << "exit " << code << "\n";
    return code;
  } catch (const pc::ScriptExhausted&) {
    std::cout << "waiting\n";
    return 0;
  }
}
