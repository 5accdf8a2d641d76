// The screen that chooses the foreground and background colour of every screen element, on
// a working copy of the thirteen pairs with a live preview.
#pragma once

namespace tasto {

// Draws over the frame and reads keys until Enter (the working pairs become the colours of
// Settings) or Esc (Settings keeps its colours); either way the full frame is drawn again in
// the colours now in Settings.
void ColourSettingsScreen();

}  // namespace tasto
