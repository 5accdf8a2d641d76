// Video memory as a terminal shows it: each cell the Unicode character of its glyph (the
// font's UnicodeOf) in the 16 text colours, the cursor where the program put it. The painter
// remembers what the terminal shows and writes only the cells that differ, moving the
// terminal's cursor and changing its colours only where needed, so that a frame is one
// short string of bytes.
//
// Colours are the terminal's own 16 (SGR 30-37, 90-97, 40-47), the attribute's blink bit
// the terminal's blinking text; the cursor's blink is the terminal's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/font.h"
#include "pc/text_screen.h"

namespace pc {

class CellPainter {
 public:
  // The terminal shows nothing known: the next Paint clears it and draws every cell, with
  // the screen's top left cell at (column, row) of the terminal, counted from 1.
  void Invalidate(int origin_column = 1, int origin_row = 1);

  // Appends to out what brings the terminal up to date with the screen and its cursor
  // (nothing when it already is). Leaves the terminal's colours at the last cell's.
  void Paint(const TextScreen& screen, const Font& font, std::string& out);
  // The same, looking only at the cells marked in candidates (by (row - 1) * 80 + column - 1:
  // those ShownScreen found changed); the others are taken to be as shown. After Invalidate
  // every cell is drawn all the same.
  void Paint(const TextScreen& screen, const Font& font,
             const std::array<bool, TextScreen::kColumns * TextScreen::kRows>& candidates, std::string& out);

  // The number of cells the last Paint wrote.
  int CellsWritten() const { return cells_written_; }

 private:
  struct Shown {
    char16_t ch = 0;
    std::uint8_t attr = 0;
    bool operator==(const Shown&) const = default;
  };
  // What the terminal's SGR state is (-1: unknown).
  struct Pen {
    int foreground = -1, background = -1, blink = -1;
  };
  void MoveTo(int column, int row, std::string& out);
  void SetColours(std::uint8_t attr, bool foreground_matters, std::string& out);

  bool valid_ = false;
  int origin_column_ = 1, origin_row_ = 1;
  std::array<Shown, TextScreen::kColumns * TextScreen::kRows> shown_{};
  Pen pen_;
  // The terminal's cursor, in screen cells (0: unknown, e.g. after the last column).
  int cursor_column_ = 0, cursor_row_ = 0;
  int cells_written_ = 0;
};

// A page of plain text in place of the screen: the terminal cleared (default colours), the
// text (UTF-8) word by word in lines as wide as the terminal, as many as it has rows.
std::string PlainPage(std::string_view utf8, int columns, int rows);

// The character a terminal may be given for a glyph: control characters and the lone
// surrogates of a bad font table become blanks.
char16_t PrintableOf(char16_t c);

}  // namespace pc
