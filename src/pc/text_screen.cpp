/*
 * Keeps the cell grid and cursor that console output works on. Write hands each byte to Put, which
 * acts on four control codes and passes the others to PutGlyph. Each change to the cells raises
 * the generation counter, even when the same contents are stored again; moving the cursor alone
 * does not.
 */
#include "pc/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "text/code_page.h"

namespace pc {

void AppendUtf8Char(std::string& out, char16_t c) { text::AppendUtf8(out, c); }

void TextScreen::GoTo(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void TextScreen::Write(std::string_view bytes) {
  for (char ch : bytes) Put(static_cast<std::uint8_t>(ch));
}

void TextScreen::LineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // The cursor stays on row 25 while rows 2 to 25 move up over row 1.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attr_});
  ++generation_;
}

void TextScreen::Put(std::uint8_t ch) {
  switch (ch) {
    case 7:
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      column_ = 1;
      return;
    default:
      PutGlyph(ch);
      return;
  }
}

void TextScreen::PutGlyph(std::uint8_t ch) {
  cells_[Index(column_, row_)] = Cell{ch, attr_};
  ++generation_;
  if (++column_ > kColumns) {
    column_ = 1;
    // A glyph at column 80 of row 25 scrolls at once, leaving the cursor at column 1.
    LineFeed();
  }
}

void TextScreen::Clear() {
  Fill(attr_);
}

void TextScreen::Fill(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  column_ = row_ = 1;
  ++generation_;
}

void TextScreen::InsertLine() {
  const auto row_start = cells_.begin() + Index(1, row_);
  // Copying from the end keeps overlapping rows intact; on row 25 the source range is empty.
  std::copy_backward(row_start, cells_.end() - kColumns, cells_.end());
  std::fill(row_start, row_start + kColumns, Cell{' ', attr_});
  ++generation_;
}

std::string TextScreen::DumpAttributes() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", At(column, row).attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace pc
