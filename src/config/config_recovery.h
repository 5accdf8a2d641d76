// The way back from a missing or broken TAST.CFG at start-up: leave, or write a new file
// with standard settings after asking once how Polish letters are to be shown.
#pragma once

namespace tasto {

// Offers Esc (give back the keyboard vector and end with exit code 0, writing nothing) or
// Del (ask the Polish-letter question while the mode is plain letters, keep a TAST.CFG that
// is there as TAST.BAK, then write TAST.CFG from the settings in memory). Returns only after
// the new file has been written.
void ConfigRecoveryPrompt();

// Asks how Polish letters are to be shown: with a VGA, answer 1 chooses the software font
// (loaded at once); without one, answer 1 declares a Hercules card with the letters built in
// and installs the monochrome colours. Answer 2 keeps plain letters.
void PolishLettersQuestion();

}  // namespace tasto
