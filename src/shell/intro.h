// The presentation that plays at every start, between reading the configuration and the
// first frame, and the credits text that it shares with the "O programie" page.
#pragma once

#include <string_view>

namespace tasto {

// Plays the whole presentation; returns when the user leaves its closing screen with Space.
// Esc at any wait after the first screen, while a page is typed or during a pause ends the
// program through ShutDown.
void PlayIntro();

// The credits text is kept scrambled in the program file; this turns it into plain text,
// once, at start (before anything shows it).
void UnscrambleCreditsText();
// The 52 characters of the credits, valid after UnscrambleCreditsText.
std::string_view CreditsText();
// Its three lines: 1 the author (characters 1..15, no Polish letters, written as it stands),
// 2 characters 16..39, 3 characters 40..52.
std::string_view CreditsPiece(int piece);

}  // namespace tasto
