// The program's interrupt 9 hook: it watches the raw scan codes for the Shift and Alt keys
// (left and right told apart) and the last key code, then chains to the handler that was
// there before, so that the BIOS buffer keeps working.
#pragma once

#include <cstdint>

#include "pc/keyboard.h"

namespace tasto {

// Kept by KeyboardHook, its only writer; the main flow reads the bytes afresh at every test.
struct ModifierState {
  std::uint8_t LeftShift;
  std::uint8_t RightShift;
  std::uint8_t LeftAlt;
  std::uint8_t RightAlt;
  std::uint8_t ExtendedPrefix;
  // The last byte other than the Shift and Alt codes, the Ctrl press and the prefix; a
  // press code is below 128, a release code is the press code + 128.
  std::uint8_t LastScanCode;
};
extern ModifierState modifierState;

// The vector found at start; every way out of the program writes it back.
extern pc::InterruptVector PreviousKeyboardHandler;

void KeyboardHook(void* context);
// Saves the current vector in PreviousKeyboardHandler and installs KeyboardHook; clears
// ModifierState.
void InstallKeyboardHook();
// Writes PreviousKeyboardHandler back into the vector (when the hook is installed).
void RestoreKeyboardVector();

}  // namespace tasto
