#include "pc/font.h"

#include "text/code_page.h"
#include "text/polish_letters.h"

namespace pc {
namespace {

// A Polish Hercules card holds the Polish letters in its ROM at their Hercules codes
// (text/polish_letters.h; ó, ś and Ł keep their Mazovia codes there). Its glyphs are drawn
// from the plain twin with the mark added.
Glyph WithMark(Glyph g, text::Diacritic mark, bool capital) {
  switch (mark) {
    case text::Diacritic::kAcute:
      if (capital) {
        g.rows[0] = 0x18;
        g.rows[1] = 0x30;
      } else {
        g.rows[2] = 0x0C;
        g.rows[3] = 0x18;
      }
      break;
    case text::Diacritic::kDot:
      g.rows[capital ? 0 : 2] = 0x18;
      break;
    case text::Diacritic::kOgonek:
      g.rows[12] |= 0x04;
      g.rows[13] |= 0x0C;
      g.rows[14] |= 0x06;
      break;
    case text::Diacritic::kStroke:
      g.rows[6] |= 0x1C;
      g.rows[7] |= 0x70;
      break;
  }
  return g;
}

}  // namespace

void Font::ResetToRom() {
  glyphs_ = kRomFont8x16;
  for (int code = 0; code < 256; ++code)
    unicode_[code] = text::Cp437ToUnicode(static_cast<std::uint8_t>(code));
  if (card_ == DisplayCard::kHercules) {
    for (const text::PolishLetter& p : text::kMazoviaPolish) {
      const bool capital = p.plain >= 'A' && p.plain <= 'Z';
      glyphs_[p.hercules] = WithMark(kRomFont8x16[static_cast<std::uint8_t>(p.plain)], p.mark, capital);
      unicode_[p.hercules] = p.letter;
    }
  }
  ++generation_;
}

void Font::Load(int first, std::span<const Glyph> patterns, std::span<const char16_t> unicode) {
  for (std::size_t i = 0; i < patterns.size() && first + i < 256; ++i) {
    glyphs_[first + i] = patterns[i];
    if (i < unicode.size()) unicode_[first + i] = unicode[i];
  }
  ++generation_;
}

}  // namespace pc
