// The screen that switches the program's three sounds on and off.
#pragma once

namespace tasto {

// Draws into the work area of the frame and reads keys until Enter (the marks become the
// three sound switches of Settings) or Esc (Settings untouched).
void SoundSettingsScreen();

}  // namespace tasto
