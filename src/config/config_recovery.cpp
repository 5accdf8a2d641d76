#include "config/config_recovery.h"

#include <cstdint>

#include "config/config_file.h"
#include "dos/run_time_error.h"
#include "files/safe_file.h"
#include "input/keyboard_hook.h"
#include "input/polish_font.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// The refused file, kept before Del writes a new one over it, replacing an older copy.
constexpr std::string_view kBackupFileName = "TAST.BAK";

// Keeps the TAST.CFG that is about to be replaced as TAST.BAK, with TAST.CFG's mode and
// owner; nothing when there is none (the prompt after a missing file). TAST.BAK is replaced
// as a name: a link there is never written through. Any failure but "no such file" (of the
// look-up, the read or the copy) ends the program in the run-time error stop before
// TAST.CFG is touched, so the user's file is never lost.
void KeepOldConfigFile() {
  if (!ProgramFileExistsOrStop(kConfigFileName)) return;
  files::ReadResult old = files::ReadRegularFile(ProgramFile(kConfigFileName), kMaxConfigFileBytes);
  if (!old.outcome.ok()) RunTimeErrorStop(DosErrorOf(old.outcome, false));
  files::ReplaceOptions as_name = ProgramFileOptions();
  as_name.follow_link = false;
  as_name.like = old.ownership;
  WriteProgramFile(kBackupFileName, old.content, as_name);
}

}  // namespace

void ConfigRecoveryPrompt() {
  WriteLine("");
  WriteLine("   Esc - powrot do systemu");
  WriteLine("   Del - utworzenie nowego pliku TAST.CFG ze standardowymi ustawieniami");
  Write("Twoj wybor (<Esc>,<Del>):");
  KeyCode key{};
  do {
    Beep();
    key = ReadKeyCode();
    // Del comes as an extended key (0, then its scan code 83); a character 83 ("S") is not Del.
  } while (key.ch != pc::chr::kEsc && !(key.ch == pc::chr::kExtended && key.code == pc::scan::kDel));
  WriteLine("");
  if (key.ch == pc::chr::kEsc) {
    RestoreKeyboardVector();
    TheMachine().Exit(0);
  }
  if (TheRun().settings.polishMode == PolishMode::kPlainLetters) PolishLettersQuestion();
  KeepOldConfigFile();
  WriteConfigFile();
}

void PolishLettersQuestion() {
  WriteLine("");
  // Written as it stands: its one Polish letter, ó, has the same code in the cards' own
  // character sets, so the line reads the same before any mode is chosen.
  WriteLine("Kwestia polskich znaków:"_mz);
  const bool vga = HasVga();
  if (vga) {
    WriteLine("   <1> - emulacja programowa");
  } else {
    WriteLine("   <1> - posiadasz Hercules'a  z zainstalowanymi hardware'owo polskimi znakami");
  }
  WriteLine("   <2> - wersja polskawa");
  Write("Twoja decyzja (<Enter> = <1>): ");
  std::uint8_t ch = 0;
  do {
    ch = ReadKeyCode().ch;
  } while (ch != pc::chr::kEnter && ch != '1' && ch != '2');
  const std::uint8_t answer = ch == pc::chr::kEnter ? '1' : ch;
  WriteChar(answer);
  WriteLine("");
  if (answer != '1') return;
  if (vga) {
    TheRun().settings.polishMode = PolishMode::kSoftwareFont;
    LoadPolishFont();
  } else {
    TheRun().settings.polishMode = PolishMode::kHerculesHardware;
    TheRun().settings.colours = MonoColours;
  }
}

}  // namespace tasto
