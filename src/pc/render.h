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

// Would the cursor's underline change the dots of the cell it stands on? Not when they are
// all of its colour already (a full block, or a foreground the same as the background).
bool UnderlineShows(const TextScreen& screen, const Font& font, BlinkPhase phase, int column, int row);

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
  // Takes the display to show black dots only (as one does before anything is drawn on it):
  // the next Update draws only the cells that show anything else, to dots that hold colour 0
  // everywhere. Without a blank space in the font, as Invalidate.
  void AssumeBlank(const Font& font);
  // Has an Update or Changes shown the screen since the last Invalidate?
  bool Valid() const { return valid_; }
  // Could Update find a change? A quick test of the screen's generation, the cursor, the
  // font and the blink phase, without looking at the cells.
  bool MayHaveChanged(const TextScreen& screen, const Font& font, BlinkPhase phase) const;
  // Does the picture change with the blink phases: is the cursor's underline seen where the
  // cursor stands (not over dots of its own colour), or does a shown cell blink? A display
  // needs to wake for the blinks only when it does.
  bool BlinkShows(const TextScreen& screen, const Font& font) const;
  // Draws into dots (kDisplayDots, as RenderScreen) every cell that looks different from
  // what the last Update drew there, and returns the rectangles that cover exactly those
  // cells and perhaps a few unchanged ones between them; none when nothing changed. The
  // dots are then those RenderScreen would draw, as long as nobody else wrote into them.
  std::span<const CellRect> Update(const TextScreen& screen, const Font& font, BlinkPhase phase,
                                   std::span<std::uint8_t> dots);
  // The same without drawing, for a display that draws cells its own way (as characters):
  // the cells that look different are only marked (ChangedCells).
  std::span<const CellRect> Changes(const TextScreen& screen, const Font& font, BlinkPhase phase);

  static constexpr int kCells = TextScreen::kColumns * TextScreen::kRows;
  // The cells the last Update or Changes found different, by (row - 1) * 80 + column - 1.
  const std::array<bool, kCells>& ChangedCells() const { return changed_; }

 private:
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
  std::array<bool, kCells> changed_{};
  std::vector<CellRect> rects_;
};

}  // namespace pc

namespace pc {

// A rectangle of pixels.
struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

// The picture in an area of pixels: as large as fits with the display's shape (square
// dots), centred, the rest of the area black. Each pixel shows the dots it covers when the
// dots are blown up to the picture's size, mixed by the share of the pixel each covers: at
// a whole-number scale every pixel is one dot's colour, at any other scale the pixels on a
// dot's edge mix it with its neighbour (the sharpest picture a whole-number magnification
// followed by a smooth reduction gives). An area smaller than the display shows it at
// scale 1, cut off at the area's right and bottom.
class PictureScaler {
 public:
  // Pixels are written as 32-bit words, each colour channel 8 bits at these shifts, with
  // opaque_bits set in every word (an alpha channel of 255).
  struct Format {
    int red_shift, green_shift, blue_shift;
    std::uint32_t opaque_bits = 0;
  };
  PictureScaler(int area_width, int area_height, Format format);

  int AreaWidth() const { return area_width_; }
  int AreaHeight() const { return area_height_; }
  // Where the picture sits in the area.
  PixelRect Picture() const { return picture_; }
  // The pixels that show something of the dots of a rectangle (in dots), within the area.
  PixelRect PixelsOf(int dot_x, int dot_y, int dot_width, int dot_height) const;
  // Writes the picture's pixels in pixels (from PixelsOf) to the area's pixel rows, which
  // start at area with the area's row first_row (the rows of pixels lie at and below it) and
  // are stride words apart; dots as RenderScreen draws them. A scaler draws for one thread at
  // a time (it keeps its working rows between calls).
  void Draw(std::span<const std::uint8_t> dots, PixelRect pixels, std::uint32_t* area, int stride,
            int first_row = 0) const;
  // Writes the whole area: the picture and its black margins.
  void DrawArea(std::span<const std::uint8_t> dots, std::uint32_t* area, int stride) const;

 private:
  // For each pixel along an axis, within the picture: the first dot it covers and that
  // dot's share of the pixel, in 256ths (256: the pixel lies on that dot alone).
  struct Tap {
    int dot;
    int share;
  };
  // A pixel column of the picture: the two dots it mixes (the same one twice where it lies
  // on one alone) and where its mixes of two colours stand in mixes_.
  struct Column {
    int dot, next;
    int mixes;
  };
  static std::vector<Tap> Taps(int pixels, int dots);
  // Each 8-bit channel of a and b mixed by a's share, in 256ths.
  static std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int share);
  std::uint32_t Pack(int r, int g, int b) const {
    return static_cast<std::uint32_t>(r) << format_.red_shift |
           static_cast<std::uint32_t>(g) << format_.green_shift |
           static_cast<std::uint32_t>(b) << format_.blue_shift | format_.opaque_bits;
  }
  // One dot row of the picture blown up to the picture's width (pixel columns first to
  // last, counted within the picture), kept so that the pixel rows it touches share it.
  const std::uint32_t* WideRow(std::span<const std::uint8_t> dots, int dot_row, int first, int last) const;

  int area_width_, area_height_;
  Format format_;
  PixelRect picture_;
  std::vector<Tap> rows_;
  std::vector<Column> columns_;
  // Per share of the first dot seen in a pixel column: the pixel for each pair of colour
  // numbers (first << 4 | second).
  std::vector<std::uint32_t> mixes_;
  std::array<std::uint32_t, 16> packed_{};
  // Two wide rows and the dot row each holds (-1: none), for the Draw under way.
  mutable std::vector<std::uint32_t> wide_[2];
  mutable int wide_row_[2] = {-1, -1};
  mutable int wide_older_ = 0;
};

}  // namespace pc
