#include "pc/terminal/cell_painter.h"

#include <algorithm>

namespace pc {
namespace {

// The PC's colour numbers have blue in bit 0 and red in bit 2; the terminal's have red in
// bit 0 and blue in bit 2.
int TerminalColourOf(int pc_colour) {
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Writes n's decimal digits at out; returns how many.
std::size_t AppendNumber(char* out, int n) {
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 8);
  for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

void AppendNumber(std::string& out, int n) {
  char digits[8];
  out.append(digits, AppendNumber(digits, n));
}

// The character of the terminal's line drawing set (designated as G1, shifted in with SO)
// that shows c, or 0: the single lines of the boxes, one byte each instead of UTF-8's three.
char LineDrawingOf(char16_t c) {
  switch (c) {
    case u'┘': return 'j';
    case u'┐': return 'k';
    case u'┌': return 'l';
    case u'└': return 'm';
    case u'┼': return 'n';
    case u'─': return 'q';
    case u'├': return 't';
    case u'┤': return 'u';
    case u'┴': return 'v';
    case u'┬': return 'w';
    case u'│': return 'x';
    default: return 0;
  }
}

// Does ch show the same in the line drawing set as in ASCII's? The set takes the place of
// the characters from 0x5F on, and many terminals also show arrows and a block for + , - .
// and 0.
bool InBothSets(char16_t ch) {
  return ch >= 0x20 && ch < 0x5F && ch != u'+' && ch != u',' && ch != u'-' && ch != u'.' && ch != u'0';
}

}  // namespace

std::string PlainPage(std::string_view utf8, int columns, int rows) {
  std::string out = "\x1b[0m\x0f\x1b[2J\x1b[H";
  int line_width = 0, row = 1;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t end = utf8.find(' ', i);
    if (end == std::string_view::npos) end = utf8.size();
    const std::string_view word = utf8.substr(i, end - i);
    int width = 0;
    for (const char c : word) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (line_width > 0 && line_width + 1 + width > columns) {
      if (++row > rows) break;
      out += "\r\n";
      line_width = 0;
    }
    if (line_width > 0) {
      out += ' ';
      ++line_width;
    }
    out += word;
    line_width += width;
    i = end + 1;
  }
  return out;
}

char16_t PrintableOf(char16_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000)) return u' ';
  return c;
}

void CellPainter::Invalidate(int origin_column, int origin_row) {
  valid_ = false;
  origin_column_ = origin_column;
  origin_row_ = origin_row;
}

void CellPainter::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  // The terminal's own row and column, counted from 1.
  const int to_row = origin_row_ + row - 1, to_column = origin_column_ + column - 1;
  // The shortest of the sequences that get there, each of one or two parts (a parameter of
  // 1 left out: it is the default). From an unknown place only the absolute one will do.
  char best[24];
  std::size_t best_size = 0;
  auto consider = [&](std::string_view lead, int n, char final, int second_n = 0, char second_final = 0) {
    char bytes[24];
    std::size_t size = 0;
    auto part = [&](std::string_view part_lead, int part_n, char part_final) {
      for (const char c : part_lead) bytes[size++] = c;
      if (!part_final) return;
      if (part_n != 1) size += AppendNumber(bytes + size, part_n);
      bytes[size++] = part_final;
    };
    part(lead, n, final);
    if (second_final) part("\x1b[", second_n, second_final);
    if (best_size == 0 || size < best_size) {
      std::copy(bytes, bytes + size, best);
      best_size = size;
    }
  };
  // CUP, ESC [ row ; column H, with row 1 and column 1 left out.
  best[best_size++] = '\x1b';
  best[best_size++] = '[';
  if (to_row != 1) best_size += AppendNumber(best + best_size, to_row);
  if (to_column != 1) {
    best[best_size++] = ';';
    best_size += AppendNumber(best + best_size, to_column);
  }
  best[best_size++] = 'H';
  if (cursor_row_ != 0) {
    const int rows_down = row - cursor_row_, columns_right = column - cursor_column_;
    const char sideways = columns_right > 0 ? 'C' : 'D';  // CUF, CUB
    const int columns = columns_right > 0 ? columns_right : -columns_right;
    // A line feed is one row down in the same column (the raw terminal adds no carriage
    // return), never past the screen's last row, so never a scroll.
    if (rows_down == 1) {
      if (to_column == 1)
        consider("\r\n", 0, 0);
      else if (columns_right == 0)
        consider("\n", 0, 0);
      else {
        consider("\n\x1b[", to_column, 'G');
        consider("\n\x1b[", columns, sideways);
      }
    }
    if (rows_down == 0) {
      if (to_column == 1) consider("\r", 0, 0);
      consider("\x1b[", to_column, 'G');  // CHA
      consider("\x1b[", columns, sideways);
    } else {
      const char vertical = rows_down > 0 ? 'B' : 'A';  // CUD, CUU
      const int rows = rows_down > 0 ? rows_down : -rows_down;
      if (columns_right == 0) {
        consider("\x1b[", rows, vertical);
        consider("\x1b[", to_row, 'd');  // VPA
      } else if (to_column == 1) {
        consider("\r\x1b[", rows, vertical);
      } else {
        consider("\x1b[", rows, vertical, to_column, 'G');
        consider("\x1b[", rows, vertical, columns, sideways);
      }
    }
  }
  out.append(best, best_size);
  cursor_column_ = column;
  cursor_row_ = row;
}

bool CellPainter::PenFits(std::uint8_t attr, bool foreground_matters) const {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  const int blink = attr >> 7;
  return background == pen_.background &&
         (!foreground_matters || (foreground == pen_.foreground && blink == pen_.blink));
}

void CellPainter::SetColours(std::uint8_t attr, bool foreground_matters, std::string& out) {
  if (PenFits(attr, foreground_matters)) return;
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  const int blink = attr >> 7;
  const bool change_foreground = foreground_matters && foreground != pen_.foreground;
  const bool change_blink = foreground_matters && blink != pen_.blink;
  out += "\x1b[";
  bool first = true;
  auto part = [&](int n) {
    if (!first) out += ';';
    first = false;
    AppendNumber(out, n);
  };
  if (change_foreground) {
    part((foreground & 8 ? 90 : 30) + TerminalColourOf(foreground & 7));
    pen_.foreground = foreground;
  }
  if (background != pen_.background) {
    part(40 + TerminalColourOf(background));
    pen_.background = background;
  }
  if (change_blink) {
    part(blink ? 5 : 25);
    pen_.blink = blink;
  }
  out += 'm';
}

void CellPainter::Paint(const TextScreen& screen, const Font& font, std::string& out, bool cursor_shown) {
  std::array<bool, TextScreen::kColumns * TextScreen::kRows> all;
  all.fill(true);
  Paint(screen, font, all, out, cursor_shown);
}

void CellPainter::Put(char16_t ch, std::string& out) {
  const char line = LineDrawingOf(ch);
  const bool either = InBothSets(ch);
  const Charset wanted = line ? Charset::kLineDrawing : Charset::kAscii;
  if (!either && charset_ != wanted) {
    out += wanted == Charset::kLineDrawing ? '\x0e' : '\x0f';  // SO: G1, SI: G0
    charset_ = wanted;
  }
  last_.clear();
  if (line)
    last_ += line;
  else
    AppendUtf8Char(last_, ch);
  out += last_;
}

void CellPainter::FlushRepeats(std::string& out) {
  if (repeats_ == 0) return;
  // REP (the last character again n times) when it is shorter than the characters.
  char digits[8];
  const std::size_t rep_size = 3 + (repeats_ == 1 ? 0 : AppendNumber(digits, repeats_));
  if (rep_size < last_.size() * static_cast<std::size_t>(repeats_)) {
    out += "\x1b[";
    if (repeats_ != 1) AppendNumber(out, repeats_);
    out += 'b';
  } else {
    for (int i = 0; i < repeats_; ++i) out += last_;
  }
  repeats_ = 0;
}

std::size_t CellPainter::Bytes(char16_t ch, bool& fits) const {
  const char line = LineDrawingOf(ch);
  const bool either = InBothSets(ch);
  fits = either || (charset_ == (line ? Charset::kLineDrawing : Charset::kAscii));
  if (line || ch < 0x80) return 1;
  return ch < 0x800 ? 2 : 3;
}

void CellPainter::FillGap(int column, int row, std::string& out) {
  // A few cells the terminal already shows right, between the cursor and the next changed
  // cell, may be shorter to write again than a move over them: in the colours and the
  // character set the terminal has now.
  constexpr int kMostCells = 4;
  if (row != cursor_row_ || column <= cursor_column_ || column - cursor_column_ > kMostCells) return;
  std::size_t bytes = 0;
  for (int c = cursor_column_; c < column; ++c) {
    const Shown& cell = shown_[(row - 1) * TextScreen::kColumns + (c - 1)];
    bool fits = false;
    bytes += Bytes(cell.ch, fits);
    if (!fits || !PenFits(cell.attr, cell.ch != u' ' && cell.ch != u'\u00A0')) return;
  }
  // The move: CUF, 3 bytes for one cell, 4 for up to 9.
  const std::size_t move = column - cursor_column_ == 1 ? 3 : 4;
  if (bytes >= move) return;
  for (int c = cursor_column_; c < column; ++c) {
    const Shown& cell = shown_[(row - 1) * TextScreen::kColumns + (c - 1)];
    Put(cell.ch, out);
    last_ch_ = cell.ch;
  }
  cursor_column_ = column;
}

void CellPainter::Paint(const TextScreen& screen, const Font& font,
                        const std::array<bool, TextScreen::kColumns * TextScreen::kRows>& candidates,
                        std::string& out, bool cursor_shown) {
  cells_written_ = 0;
  repeats_ = 0;
  last_.clear();
  if (!valid_) {
    // Default colours and characters for the blank around the screen, then every cell anew:
    // ASCII as G0, shifted in, the line drawing set as G1.
    out += "\x1b[0m\x1b(B\x1b)0\x0f\x1b[2J";
    cursor_shown_ = -1;
    pen_ = Pen{.blink = 0};
    charset_ = Charset::kAscii;
    cursor_column_ = cursor_row_ = 0;
  }
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const int index = (row - 1) * TextScreen::kColumns + (column - 1);
      if (valid_ && !candidates[index]) continue;
      const Cell& cell = screen.At(column, row);
      const Shown now{PrintableOf(font.UnicodeOf(cell.ch)), cell.attr};
      Shown& shown = shown_[index];
      if (valid_ && shown == now) continue;
      // A blank shows only its background: its foreground and blink need not be set.
      const bool foreground_matters = now.ch != u' ' && now.ch != u'\u00A0';
      if (!last_.empty() && now.ch == last_ch_ && column == cursor_column_ && row == cursor_row_ &&
          PenFits(now.attr, foreground_matters)) {
        ++repeats_;  // the same character right after itself in the same colours
      } else {
        FlushRepeats(out);
        FillGap(column, row, out);
        MoveTo(column, row, out);
        SetColours(now.attr, foreground_matters, out);
        Put(now.ch, out);
        last_ch_ = now.ch;
      }
      shown = now;
      ++cells_written_;
      // After the last column the terminal's cursor waits to wrap: place it anew.
      if (column == TextScreen::kColumns) cursor_column_ = cursor_row_ = 0;
      else ++cursor_column_;
    }
  }
  FlushRepeats(out);
  valid_ = true;
  // A hidden cursor may stay wherever the drawing left it.
  if (cursor_shown) MoveTo(screen.Column(), screen.Row(), out);
  if (cursor_shown_ != static_cast<int>(cursor_shown)) {
    out += cursor_shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = cursor_shown;
  }
}

}  // namespace pc
