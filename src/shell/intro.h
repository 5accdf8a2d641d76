// The presentation that plays at every start, between reading the configuration and the
// first frame.
#pragma once

namespace tasto {

// Plays the whole presentation; returns when the user leaves its closing screen with Space.
// Esc at any wait after the first screen, while a page is typed or during a pause ends the
// program through ShutDown.
void PlayIntro();

}  // namespace tasto
