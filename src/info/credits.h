// The credits text that the introduction and the "O programie" page show: the author, the
// workshop, the place and year. It is kept scrambled in the program file and turned into
// plain text once, at start, before anything shows it.
#pragma once

#include <string_view>

namespace tasto {

// Unscrambles the credits into the run's state (start-up does it once).
void UnscrambleCreditsText();
// The 52 characters of the credits, valid after UnscrambleCreditsText.
std::string_view CreditsText();
// Its three lines: 1 the author (characters 1..15, no Polish letters, written as it stands),
// 2 characters 16..39, 3 characters 40..52.
std::string_view CreditsPiece(int piece);

}  // namespace tasto
