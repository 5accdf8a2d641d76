// The touch typist of the replay tool's `type` and of the tests: which key types a character
// and which Shift and Alt go with it. A typist holds the modifier with the other hand: a
// character of a left-hand key takes the right Shift (and for a Polish letter the right Alt),
// one of a right-hand key the left ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/scripted/scripted_machine.h"
#include "run/settings.h"

namespace tasto::app {

struct TypistChord {
  std::vector<std::string_view> modifiers;  // in pressing order
  std::string_view key;                     // a key name of pc/scan_codes.h
};

// False, with chord empty, when no key of the course types c. '\n' is Enter, '\b'
// Backspace, '\t' Tab. Under PolishLetterAlt::kRightAlt every Polish letter takes the right
// Alt (AltGr), as the Polish programmer's layout types it.
bool ChordForCharacter(char32_t c, TypistChord& chord, PolishLetterAlt rule = PolishLetterAlt::kOtherHand);

// The chords that type utf8, each written as ScriptedMachine::Press takes it ("RShift+q");
// false, with chords empty, when the text is not UTF-8 or a character has no key.
bool ChordsForText(std::string_view utf8, std::vector<std::string>& chords,
                   PolishLetterAlt rule = PolishLetterAlt::kOtherHand);

// Lays the presses that type utf8 on the machine's timeline; false, with nothing laid, as
// ChordsForText.
bool TypeText(pc::ScriptedMachine& machine, std::string_view utf8, PolishLetterAlt rule = PolishLetterAlt::kOtherHand);

}  // namespace tasto::app
