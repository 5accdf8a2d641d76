// tastopisarz [--no-intro | --intro] [--polish-letters=...] [--terminal]: the program in an
// SDL2 window, or in the terminal (--terminal, or when there is no display but standard input
// is a terminal). Its folder (where it reads and writes its files) is the executable's own for
// a portable copy, or the user's data folder for an installed one (app/program_folder.h); its
// preferences come from tastopisarz.ini (app/preferences.h), the command line over them.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/host_messages.h"
#include "app/messages.h"
#include "app/preferences.h"
#include "app/program_folder.h"
#include "history/history_recorder.h"
#include "shell/program.h"
#if TASTO_HAS_WINDOW
#include "pc/sdl/sdl_machine.h"
#endif
#if TASTO_HAS_TERMINAL
#include "pc/terminal/terminal_machine.h"
#endif

#ifndef TASTO_HAS_WINDOW
#define TASTO_HAS_WINDOW 0
#endif
#ifndef TASTO_HAS_TERMINAL
#define TASTO_HAS_TERMINAL 0
#endif

namespace {

// The running executable as the system names it. Nothing else will do: argv[0] is whatever
// the caller chose (exec -a), and the folder and the program check would follow it.
std::optional<std::string> ExecutablePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.is_absolute()) return std::nullopt;
  return self.string();
}

#if TASTO_HAS_TERMINAL
// In the terminal when asked, when there is no window to open, or when there is no display
// but a terminal on standard input (a login over ssh).
bool InTerminal(const tasto::app::WindowCommand& command) {
  if (command.terminal || !TASTO_HAS_WINDOW) return true;
  auto unset = [](const char* name) { return !std::getenv(name) || !*std::getenv(name); };
  return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && isatty(STDIN_FILENO);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using tasto::app::Tr;
  const std::optional<std::string> executable = ExecutablePath();
  tasto::app::SetUpMessages(executable.value_or(""));
  tasto::app::WindowCommand command;
  if (const std::optional<int> exit =
          tasto::app::ParseWindowCommand({argv + 1, argv + argc}, command, std::cout, std::cerr))
    return *exit;
  if (!executable) {
    std::cerr << "tastopisarz: "
              << Tr("cannot tell where the running program lies (/proc/self/exe cannot be read; is /proc "
                    "mounted?)")
              << "\n";
    return 1;
  }
  std::string error;
  const std::optional<tasto::app::ProgramFolder> folder =
      tasto::app::ChooseProgramFolder(*executable, tasto::app::ProcessEnvironment(), error);
  if (!folder || !tasto::app::PrepareProgramFolder(*folder, error)) {
    std::cerr << "tastopisarz: " << error << "\n";
    return 1;
  }
  if (!folder->notice.empty()) std::cerr << "tastopisarz: " << folder->notice << "\n";
  tasto::HostPreferences preferences;
  if (!folder->preferences_file.empty())
    preferences = tasto::app::LoadPreferences(folder->preferences_file, std::cerr);
  if (command.polish_letters) preferences.polishLetters = *command.polish_letters;
  const tasto::IntroChoice intro = command.intro      ? tasto::IntroChoice::kAlways
                                   : command.no_intro ? tasto::IntroChoice::kNever
                                                      : preferences.intro;
  // Every run of a lesson goes into the history in the program's folder, written off the
  // lesson's way; the recorder ends (writing what is left) after the machine.
  tasto::history::Recorder history({.folder = folder->folder});
  const tasto::StartOptions start{
      .skip_intro = !tasto::app::IntroPlaysNow(intro, tasto::app::RecordFileOf(folder->folder), std::cerr),
      .run_observer = history.Observer(),
      .polish_letters = preferences.polishLetters};
  try {
#if TASTO_HAS_TERMINAL
    if (InTerminal(command)) {
      // The machine's destructor gives the terminal back as it found it.
      pc::TerminalMachine machine({.program_path = folder->program_path});
      return tasto::RunProgram(machine, std::nullopt, start);
    }
#endif
#if TASTO_HAS_WINDOW
    // The libraries' own lines (SDL's, the sound system's) stay out of the user's sight while
    // the window lives; the program's messages still reach standard error. (The terminal
    // edition holds standard error itself while its screen is shown.)
    tasto::app::QuietLibraries quiet;
    // The machine's destructor gives the window back on every way out, the exceptions
    // included.
    pc::SdlMachine machine({.program_path = folder->program_path});
    return tasto::RunProgram(machine, std::nullopt, start);
#else
    std::cerr << "tastopisarz: " << Tr("this build has no window; run it in a terminal") << "\n";
    return 1;
#endif
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
#if TASTO_HAS_TERMINAL
  } catch (const pc::TerminalRefused& refused) {
    std::cerr << tasto::app::TerminalRefusal(
        refused.what() == std::string(pc::TerminalMachine::kNoProtocolMessage), refused.what(),
        tasto::app::ProcessEnvironment());
    return 1;
#endif
#if TASTO_HAS_WINDOW
  } catch (const pc::SdlMachine::NoDisplay&) {
    std::cerr << tasto::app::NoDisplayMessage(TASTO_HAS_TERMINAL != 0, tasto::app::ProcessEnvironment())
              << "\n";
    return 1;
#endif
  } catch (const std::exception& failure) {
    std::cerr << "tastopisarz: " << failure.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << "tastopisarz: " << Tr("unexpected failure") << "\n";
    return 1;
  }
}
