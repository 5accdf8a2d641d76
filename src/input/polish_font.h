// The Polish font: patterns for the codes 134..167 that put the Polish letters into the
// display's character generator at their Mazovia codes.
#pragma once

#include <array>

#include "pc/font.h"
#include "text/polish_letters.h"

namespace tasto {

// The codes from the first to the last Mazovia code of a Polish letter.
inline constexpr int kPolishFontFirst = text::kFirstPolishMazovia;
inline constexpr int kPolishFontCount = text::kLastPolishMazovia - text::kFirstPolishMazovia + 1;
static_assert(kPolishFontFirst == 134 && kPolishFontCount == 34);

// The 34 patterns, codes 134..167 in order: the eighteen Polish letters and, between them,
// the usual CP437 shapes of the other codes.
const std::array<pc::Glyph, kPolishFontCount>& PolishFont();

// Loads PolishFont over the codes 134..167.
void LoadPolishFont();
// Is there a VGA whose font can be replaced?
bool HasVga();

}  // namespace tasto
