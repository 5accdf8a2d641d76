// The screen that chooses how Polish letters are shown.
#pragma once

namespace tasto {

// Draws into the work area of the frame and reads keys until Enter, which sets polishMode
// and loads the Polish font (software font) or puts the card's own font back (the other two
// modes, which clears the screen), or Esc, which changes nothing.
void PolishSettingsScreen();

}  // namespace tasto
