// The Polish font: patterns for the codes 134..167 that put the Polish letters into the
// display's character generator at their Mazovia codes.
#pragma once

#include <array>

#include "pc/font.h"

namespace tasto {

inline constexpr int kPolishFontFirst = 134;
inline constexpr int kPolishFontCount = 34;

// The 34 patterns, codes 134..167 in order: the eighteen Polish letters and, between them,
// the usual CP437 shapes of the other codes.
const std::array<pc::Glyph, kPolishFontCount>& PolishFont();

// Loads PolishFont over the codes 134..167.
void LoadPolishFont();
// Is there a VGA whose font can be replaced?
bool HasVga();

}  // namespace tasto
