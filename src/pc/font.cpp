#include "pc/font.h"

#include "text/code_page.h"

namespace pc {
namespace {

// A Polish Hercules card holds the Polish letters in its ROM at these codes (the letters
// that keep their Mazovia codes are ó, ś and Ł). Its glyphs are drawn from the Latin letter
// with the diacritic added.
enum class Mark { kAcute, kOgonek, kDot, kStroke };
struct HerculesLetter {
  std::uint8_t code;
  char16_t letter;
  char base;
  Mark mark;
};
constexpr HerculesLetter kHerculesPolish[] = {
    {155, u'ą', 'a', Mark::kOgonek}, {157, u'ć', 'c', Mark::kAcute},
    {159, u'ę', 'e', Mark::kOgonek}, {166, u'ł', 'l', Mark::kStroke},
    {167, u'ń', 'n', Mark::kAcute},  {162, u'ó', 'o', Mark::kAcute},
    {158, u'ś', 's', Mark::kAcute},  {169, u'ź', 'z', Mark::kAcute},
    {170, u'ż', 'z', Mark::kDot},    {239, u'Ą', 'A', Mark::kOgonek},
    {240, u'Ć', 'C', Mark::kAcute},  {244, u'Ę', 'E', Mark::kOgonek},
    {156, u'Ł', 'L', Mark::kStroke}, {245, u'Ń', 'N', Mark::kAcute},
    {248, u'Ó', 'O', Mark::kAcute},  {251, u'Ś', 'S', Mark::kAcute},
    {252, u'Ź', 'Z', Mark::kAcute},  {254, u'Ż', 'Z', Mark::kDot},
};

Glyph WithMark(Glyph g, Mark mark, bool capital) {
  switch (mark) {
    case Mark::kAcute:
      if (capital) {
        g.rows[0] = 0x18;
        g.rows[1] = 0x30;
      } else {
        g.rows[2] = 0x0C;
        g.rows[3] = 0x18;
      }
      break;
    case Mark::kDot:
      g.rows[capital ? 0 : 2] = 0x18;
      break;
    case Mark::kOgonek:
      g.rows[12] |= 0x04;
      g.rows[13] |= 0x0C;
      g.rows[14] |= 0x06;
      break;
    case Mark::kStroke:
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
    for (const HerculesLetter& p : kHerculesPolish) {
      const bool capital = p.base >= 'A' && p.base <= 'Z';
      glyphs_[p.code] = WithMark(kRomFont8x16[static_cast<std::uint8_t>(p.base)], p.mark, capital);
      unicode_[p.code] = p.letter;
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
