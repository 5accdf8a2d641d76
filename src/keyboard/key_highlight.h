// Lighting keys on the keyboard picture: the key to press with the Shift and Alt keys that go
// with it, showing the face the learner should type, and a wrongly pressed key flashed in a
// pair of its own. A lit key covers exactly the cells of its unlit drawing, so drawing the
// key unlit again puts it out without a trace. Nothing remembers which keys are lit: the
// caller puts out what it lit, with the same modifier list.
#pragma once

#include <cstdint>
#include <span>

namespace tasto {

// Every key of the picture is drawn through here. Draws the first four of modifierKeys in
// list order, then the key, all in one state:
//  - 0: the unlit drawing; keyCode must be the key's release code (scan code + 128);
//  - 1..10: lit as the key to press (KolorKlawiszaKtoryNalezyNacisnac), showing face = state;
//  - above 10: lit as a wrongly pressed key (KolorBlednieNacisnietegoKlawisza), showing
//    face = state - 10; keyCode is the scan code in both lit states.
// A key code without a drawing in the chosen state draws no key (the modifier keys are drawn
// all the same); a modifier code other than 130..133 draws nothing. The last pair used stays
// current; the cursor ends at column 1, row 25. A ModifierList passes as modifierKeys.
void ShowKey(std::span<const std::uint8_t> modifierKeys, std::uint8_t keyCode, std::uint8_t state);

// The lit drawing of the key with this scan code, in the pair that the (non-zero) state
// selects: its top row, the label of the face, its bottom row. Backspace, Enter and Space
// show their one label whatever the face; a face the key has no label for leaves the label
// row as it was. False, drawing nothing, for a scan code the picture has no key for.
bool DrawLitKey(std::uint8_t scanCode, std::uint8_t state);
// The lit drawing of a Shift or Alt key by ModifierCode; false for other codes.
bool DrawLitModifierKey(std::uint8_t modifierCode, std::uint8_t state);

}  // namespace tasto
