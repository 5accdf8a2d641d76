#include "shell/program.h"

#include <string>

#include "config/config_file.h"
#include "info/credits.h"
#include "input/keyboard_hook.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/startup_checks.h"

namespace tasto {

namespace {

void StartUp(std::optional<unsigned> seed, const StartOptions& options) {
  RunState& run = TheRun();
  run.polishLetters = options.polish_letters;
  pc::TextScreen& screen = run.machine.Screen();
  // 1. The text screen is taken over as found.
  run.startAttribute = screen.At(screen.Column(), screen.Row()).attr & 0x7F;
  screen.SetAttribute(run.startAttribute);
  // 2. Module preparations.
  PrepareFrame();
  run.menuState = MenuState();
  UnscrambleCreditsText();
  WriteLine("Tastopisarz 1.0");
  WriteLine("momencik...");
  // 3. The keyboard hook.
  InstallKeyboardHook();
  // 4. The program's directory.
  const std::string path = run.machine.ProgramPath();
  const std::size_t slash = path.find_last_of("/\\");
  run.programDirectory = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  // 5. The files the program reads.
  CheckStartupFiles();
  // 6. The configuration.
  ReadConfigFile();
  // 7. The random generator.
  const pc::TimeOfDay now = run.machine.GetTime();
  run.randomGenerator.seed(seed.value_or(static_cast<unsigned>(
      ((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths)));
  // 8. The introduction.
  if (!options.skip_intro) PlayIntro();
  // 9. The frame.
  DrawFrame(true);
}

}  // namespace

void ShutDown() {
  RestoreKeyboardVector();
  RestoreTextMode();
  TheMachine().Screen().SetAttribute(TheRun().startAttribute);
  ClearScreen();
  TheMachine().Exit(0);
}

int RunProgram(pc::Machine& machine, std::optional<unsigned> seed, const StartOptions& options) {
  // Everything the run keeps lives in this scope and ends with it.
  RunScope run(machine);
  machine.SetCloseRequestHandler(ShutDown);
  try {
    StartUp(seed, options);
    for (;;) {
      if (!Act(MainMenu(run.State().menuState), options.run_observer)) break;
    }
    ShutDown();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace tasto
