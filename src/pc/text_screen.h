// Video memory of the 80 x 25 text mode: one (character, attribute) pair a cell, the cursor,
// the current attribute and the teletype output of the BIOS/DOS console.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  TextScreen() { Fill(0x07); }

  // Cursor position, (column, row) counted from 1; out-of-range values are clamped.
  void GoTo(int column, int row);
  int Column() const { return column_; }
  int Row() const { return row_; }

  void SetAttribute(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t Attribute() const { return attr_; }

  // Teletype output in the current attribute: 13 returns to column 1, 10 moves a row down,
  // 8 moves a column left (not past column 1), 7 writes nothing. Any other byte is stored at
  // the cursor, which moves right, wraps from column 80 to the next row, and scrolls the
  // screen up a line (the new bottom row blank in the current attribute) when it passes the
  // bottom row.
  void Write(std::string_view bytes);
  void Put(std::uint8_t ch);
  // Stores any byte at the cursor as the character of its code (control codes too, which
  // show their glyphs), moving on as Put does: the BIOS's write of a character.
  void PutGlyph(std::uint8_t ch);

  // Blanks the screen in the current attribute and homes the cursor.
  void Clear();
  // Inserts a blank line (current attribute) at the cursor row; the rows below move down and
  // the bottom row is lost. The cursor stays.
  void InsertLine();
  // Blanks every cell in the given attribute, cursor home (what a mode set leaves).
  void Fill(std::uint8_t attr);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // Counts every change, so that a back end redraws only when something changed.
  std::uint64_t Generation() const { return generation_; }

  // The rows as UTF-8 text and as hex attributes, for tests and the replay tool; glyph_of
  // gives the character each code shows.
  template <class GlyphOf>
  std::string Dump(GlyphOf glyph_of) const;
  std::string DumpAttributes() const;

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  void LineFeed();

  std::array<Cell, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  std::uint64_t generation_ = 0;
};

void AppendUtf8Char(std::string& out, char16_t c);

template <class GlyphOf>
std::string TextScreen::Dump(GlyphOf glyph_of) const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) AppendUtf8Char(out, glyph_of(At(column, row).ch));
    out += '\n';
  }
  return out;
}

}  // namespace pc
