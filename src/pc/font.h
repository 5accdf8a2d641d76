// The character generator of the emulated display: 256 glyphs of 8 x 16 dots, each also
// knowing the Unicode character it shows (for screen dumps and text back ends).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {

// One character cell: 16 dot rows from the top, the most significant bit the leftmost dot.
struct Glyph {
  std::array<std::uint8_t, 16> rows;
  bool operator==(const Glyph&) const = default;
};

// The VGA ROM font, code page 437 (generated at build time from a console font).
extern const std::array<Glyph, 256> kRomFont8x16;

enum class DisplayCard { kVga, kHercules };

class Font {
 public:
  explicit Font(DisplayCard card = DisplayCard::kVga) : card_(card) { ResetToRom(); }

  // Puts back the card's own character set (what a mode set does).
  void ResetToRom();
  // Loads patterns over the codes first .. first + size - 1; unicode gives the character each
  // new glyph shows (same length as patterns).
  void Load(int first, std::span<const Glyph> patterns, std::span<const char16_t> unicode);

  const Glyph& GlyphOf(std::uint8_t code) const { return glyphs_[code]; }
  char16_t UnicodeOf(std::uint8_t code) const { return unicode_[code]; }
  // Counts every change of the glyphs, so that a back end knows when to redraw.
  std::uint64_t Generation() const { return generation_; }
  DisplayCard Card() const { return card_; }

 private:
  DisplayCard card_;
  std::array<Glyph, 256> glyphs_{};
  std::array<char16_t, 256> unicode_{};
  std::uint64_t generation_ = 0;
};

}  // namespace pc
