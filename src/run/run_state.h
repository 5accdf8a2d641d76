// The state of one run of the program: everything that lives from start-up to the end of the
// program. A RunScope makes it; while the scope lives, Run() reaches it; when the scope ends,
// so does the state, and nothing of it is seen by the next run.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "run/menu_state.h"
#include "run/modifier_state.h"
#include "run/settings.h"

namespace tasto {

inline constexpr int kConfigKeyCount = 30;

struct RunState {
  explicit RunState(pc::Machine& on) : machine(on) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // The machine the program runs on.
  pc::Machine& machine;
  // The one settings record; standard values until the configuration is read.
  Settings settings = StandardSettings();
  // The Alt the Polish letters are judged and lit with, as the host chose it at start.
  PolishLetterAlt polishLetters = PolishLetterAlt::kOtherHand;
  // Written by the keyboard hook only.
  ModifierState modifierState{};
  MenuState menuState;
  // The directory of the program's own file, with its trailing separator.
  std::string programDirectory;
  // The one random generator, seeded from the time of day at start.
  std::mt19937 randomGenerator;
  // The attribute found under the cursor at start (blink bit cleared).
  std::uint8_t startAttribute = 0x07;

  // The interrupt 9 vector found at start; every way out of the program writes it back.
  pc::InterruptVector previousKeyboardHandler{};
  bool keyboardHookInstalled = false;

  // The value texts of TAST.CFG's 30 key lines, in file order, as last written or accepted:
  // a key missing from a file that still reaches 30 accepted lines keeps its earlier text.
  std::array<std::string, kConfigKeyCount> configValueTexts;

  // Texts that start-up prepares once: the frame's background rows and blank row, the
  // unscrambled background text and credits.
  struct Frame {
    std::array<std::string, 8> backgroundLines;
    std::string spaces80;
    std::string backgroundTextPlain;
  } frame;
  std::string creditsText;

  // The introduction's blocks (unscrambled and converted when it starts), what clears a row
  // of its sheet, and the deadline its last pause ended on.
  struct Intro {
    std::vector<std::string> blocks;
    std::string sheetClearing = std::string(71, ' ');
    std::uint64_t lastPauseDeadline = 0;
  } intro;
};

// The run in progress; only code running inside a RunScope may call it.
RunState& TheRun();

// Makes the state of a run on a machine and makes it the current one for the scope's
// lifetime; the previous one (if any) is current again afterwards.
class RunScope {
 public:
  explicit RunScope(pc::Machine& machine);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  RunState& State() { return state_; }

 private:
  RunState state_;
  RunState* previous_;
};

// Short ways to the parts of the current run that most code needs.
inline pc::Machine& TheMachine() { return TheRun().machine; }
// The program's directory followed by name: how every file of the program is opened.
inline std::string ProgramFile(std::string_view name) {
  return TheRun().programDirectory + std::string(name);
}
// A number in 0 .. n - 1 (n > 0) from the run's random generator.
int Random(int n);

// Writes the vector found at start back into interrupt 9 (when the hook is installed).
void RestoreKeyboardVector();

}  // namespace tasto
