// The keyboard picture: a drawing of the typing area of a PC keyboard in rows 2 to 12, made
// of box-drawing characters and key labels, with lines that divide it into the zones of the
// eight fingers and an outline round the eight base keys (A S D F and J K L ;). The picture
// keeps no state: what stands on the screen is its state.
//
// Each key's unlit drawing covers exactly the key's rectangle: its three rows, from one
// column left of its left border to one column right of its right border (Backspace and
// Enter to column 80). Neighbours' drawings agree on every character of the cells they
// share; only the pair of a few blanks beside a finger-zone line depends on which of them
// was drawn last.
#pragma once

#include <cstdint>

namespace tasto {

// Draws the unlit key named by its release code (scan code + 128). False, drawing nothing,
// when the picture has no key by that code.
bool DrawNormalKey(std::uint8_t releaseCode);
// Draws the unlit Shift or Alt key of a ModifierCode. False, drawing nothing, for a code
// other than 130..133.
bool DrawNormalModifierKey(std::uint8_t modifierCode);

// Draws the whole picture unlit: the keys from 1 to / in ascending release code, then both
// Shifts, both Alts and Space. The cursor ends at column 1, row 25.
void DrawKeyboard();

}  // namespace tasto
