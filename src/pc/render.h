// The picture a VGA shows of the 80 x 25 text mode: 720 x 400 dots, 9 x 16 a character cell.
// Every display back end and the window's end-to-end test draw through these functions, so
// there is one idea of what the screen looks like.
//
// Mode 3 as the video BIOS leaves it, which the program never changes:
// - the ninth dot of a cell is background, except for the line-drawing codes C0h..DFh,
//   which repeat their eighth dot there so that horizontal box lines join;
// - attribute bits 0-3 are the foreground, bits 4-6 the background, and bit 7 makes the
//   character blink (the attribute controller's blink enable is on), so only eight
//   background colours exist;
// - the cursor is an underline on dot rows 13 and 14 of the cell (counted from 0), in the
//   cell's foreground colour, across all nine dots; it blinks on its own clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/font.h"
#include "pc/text_screen.h"

namespace pc {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kDisplayWidth = TextScreen::kColumns * kCellWidth;  // 720
inline constexpr int kDisplayHeight = TextScreen::kRows * kCellHeight;   // 400
inline constexpr int kDisplayDots = kDisplayWidth * kDisplayHeight;
inline constexpr int kCursorFirstRow = 13;
inline constexpr int kCursorLastRow = 14;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The 16 text colours of the standard palette, by colour number.
extern const std::array<Rgb, 16> kTextColours;

// What the two blink clocks show at a moment. The VGA counts frames at 70 Hz; the cursor
// is on for 8 frames and off for 8, blinking characters are shown for 16 and hidden for 16.
struct BlinkPhase {
  bool cursor_on = true;
  bool characters_on = true;
  bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase BlinkPhaseAt(std::uint64_t ms);
// The first millisecond after ms at which BlinkPhaseAt gives a different cursor phase
// (character blinking changes only at such moments too).
std::uint64_t NextBlinkChangeMs(std::uint64_t ms);
// Does any cell of the screen ask for blinking (attribute bit 7)?
bool AnyCellBlinks(const TextScreen& screen);

// Dots are colour numbers 0..15, kDisplayWidth a row, kDisplayDots in all.
// Draws one cell (column, row counted from 1), with the cursor if it is there and on.
void RenderCell(const TextScreen& screen, const Font& font, BlinkPhase phase, int column, int row,
                std::span<std::uint8_t> dots);
// Draws the whole screen.
void RenderScreen(const TextScreen& screen, const Font& font, BlinkPhase phase,
                  std::span<std::uint8_t> dots);
// The whole screen as 8-bit RGB triples, row by row (kDisplayDots * 3 bytes).
std::vector<std::uint8_t> RenderRgb(const TextScreen& screen, const Font& font, BlinkPhase phase);

// A rectangle of cells; column and row of its top left cell counted from 1.
struct CellRect {
  int column, row, columns, rows;
  bool operator==(const CellRect&) const = default;
};

// The cells a display shows, so that a back end draws and sends only what changed. A cell
// looks different when its character, its attribute, the font, the cursor's underline in it
// or, for a blinking cell, the character blink phase changed.
class ShownScreen {
 public:
  // At most this many rectangles cover the changed cells; beyond that they are merged.
  static constexpr int kMaxRects = 12;

  // Forgets what is shown: the next Update draws every cell.
  void Invalidate() { valid_ = false; }
  // Could Update find a change? A quick test of the screen's generation, the cursor, the
  // font and the blink phase, without looking at the cells.
  bool MayHaveChanged(const TextScreen& screen, const Font& font, BlinkPhase phase) const;
  // Draws into dots (kDisplayDots, as RenderScreen) every cell that looks different from
  // what the last Update drew there, and returns the rectangles that cover exactly those
  // cells and perhaps a few unchanged ones between them; none when nothing changed. The
  // dots are then those RenderScreen would draw, as long as nobody else wrote into them.
  std::span<const CellRect> Update(const TextScreen& screen, const Font& font, BlinkPhase phase,
                                   std::span<std::uint8_t> dots);

 private:
  static constexpr int kCells = TextScreen::kColumns * TextScreen::kRows;
  // What decides the dots of a cell besides the font.
  struct Look {
    std::uint8_t ch = 0, attr = 0;
    bool underline = false, hidden = false;
    bool operator==(const Look&) const = default;
  };
  void CoverChanges(const std::array<bool, kCells>& changed);

  bool valid_ = false;
  std::uint64_t screen_generation_ = 0, font_generation_ = 0;
  int column_ = 0, row_ = 0;
  BlinkPhase phase_;
  bool any_blinks_ = false;
  std::array<Look, kCells> looks_{};
  std::vector<CellRect> rects_;
};

}  // namespace pc
