#include "shell/program.h"

#include <string>

#include "config/colour_settings.h"
#include "config/config_file.h"
#include "config/polish_settings.h"
#include "config/sound_settings.h"
#include "info/credits.h"
#include "info/info_pages.h"
#include "info/polish_lesson_notice.h"
#include "input/keyboard_hook.h"
#include "lessons/run_lesson.h"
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

void Act(const MenuChoice& choice) {
  const int item = choice.item;
  switch (choice.menu) {
    case 1:
      if (item >= 1 && item <= 21) RunLesson(item);
      break;
    case 2:
      // The Polish-letter lessons make no sense while Polish letters cannot be shown.
      if (item >= 7 && item <= 9 && TheRun().settings.polishMode == PolishMode::kPlainLetters)
        PolishLessonNotice();
      else if (item >= 1 && item <= 9)
        RunLesson(21 + item);
      break;
    case 3:
      if (item >= 1 && item <= 5) RunLesson(30 + item);
      break;
    case 4:
      if (item >= 1 && item <= 3) ShowInfoPage(item);
      break;
    case 5:
      switch (choice.item) {
        case 1: SoundSettingsScreen(); break;
        case 2: ColourSettingsScreen(); break;
        case 3: PolishSettingsScreen(); break;
        case 4: WriteConfigFile(); break;
        default: break;
      }
      break;
    default:
      break;  // a choice without an action does nothing
  }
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
      const MenuChoice choice = MainMenu(run.State().menuState);
      if (choice.menu == 6) break;
      Act(choice);
    }
    ShutDown();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace tasto
