// The program's interrupt 9 hook: it watches the raw scan codes for the Shift and Alt keys
// (left and right told apart) and the last key code, then chains to the handler that was
// there before, so that the BIOS buffer keeps working.
#pragma once

#include "run/modifier_state.h"

namespace tasto {

// The interrupt 9 handler; its context is the RunState it keeps ModifierState in.
void KeyboardHook(void* context);
// Saves the current vector in the run state and installs KeyboardHook with the run as its
// context; clears ModifierState. RestoreKeyboardVector (run/run_state.h) takes it out.
void InstallKeyboardHook();

}  // namespace tasto
