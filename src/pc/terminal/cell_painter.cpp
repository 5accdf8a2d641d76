#include "pc/terminal/cell_painter.h"

#include <algorithm>
#include <cstdint>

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
// that shows c, or 0: the single lines of the boxes, one byte each instead of UTF-8's three;
// in kitty also the arrows, the full block and the no-break space.
char LineDrawingOf(char16_t c, bool kitty) {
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
    default: break;
  }
  if (!kitty) return 0;
  switch (c) {
    case u'→': return '+';
    case u'←': return ',';
    case u'↑': return '-';
    case u'↓': return '.';
    case u'█': return '0';
    case u'\u00A0': return '_';
    default: return 0;
  }
}

// Does ch show the same in the line drawing set as in ASCII's? The set takes the place of
// the characters from 0x5F on, and many terminals also show arrows and a block for + , - .
// and 0.
bool InBothSets(char16_t ch) {
  return ch >= 0x20 && ch < 0x5F && ch != u'+' && ch != u',' && ch != u'-' && ch != u'.' && ch != u'0';
}

// A blank shows only its background: its foreground and blink do not show.
bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\u00A0'; }

}  // namespace

std::string PlainPage(std::string_view utf8, int columns, int rows) {
  std::string out = "\x1b[0m\x1b(B\x0f\x1b[2J\x1b[H";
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
  rehearsal_fresh_ = false;
  origin_column_ = origin_column;
  origin_row_ = origin_row;
}

void CellPainter::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  char best[24];
  out.append(best, Move(cursor_column_, cursor_row_, column, row, best));
  cursor_column_ = column;
  cursor_row_ = row;
}

std::size_t CellPainter::Move(int cursor_column, int cursor_row, int column, int row, char* best) const {
  if (column == cursor_column && row == cursor_row) return 0;
  // The terminal's own row and column, counted from 1.
  const int to_row = origin_row_ + row - 1, to_column = origin_column_ + column - 1;
  const auto digits = [](int n) -> std::size_t { return n >= 100 ? 3 : n >= 10 ? 2 : 1; };
  // CSI n X, a parameter of 1 left out (it is the default).
  const auto csi = [&](int n) { return 3 + (n != 1 ? digits(n) : 0); };
  // CUP, CSI row ; column H, with row 1 and column 1 left out: from anywhere.
  const std::size_t cup =
      3 + (to_row != 1 ? digits(to_row) : 0) + (to_column != 1 ? 1 + digits(to_column) : 0);
  // Else a move up or down that keeps the column, then one along the row: the shortest of
  // each, their lengths weighed first and only the chosen ones written.
  enum Way : std::uint8_t { kNone, kRepeat, kRelative, kAbsolute, kReturn };
  Way vertical = kNone, horizontal = kNone;
  std::size_t vertical_size = 0, horizontal_size = 0;
  const int rows_down = row - cursor_row, columns_right = column - cursor_column;
  const int rows = rows_down > 0 ? rows_down : -rows_down,
            columns = columns_right > 0 ? columns_right : -columns_right;
  if (cursor_row != 0) {
    const auto consider = [](Way& way, std::size_t& size, Way candidate, std::size_t candidate_size) {
      if (way == kNone || candidate_size < size) way = candidate, size = candidate_size;
    };
    if (rows_down != 0) {
      // Line feeds down (the raw terminal adds no carriage return; never past the screen's
      // last row, so never a scroll), reverse index (ESC M) up (never above its first row),
      // CUD or CUU, VPA.
      consider(vertical, vertical_size, kRelative, csi(rows));
      consider(vertical, vertical_size, kAbsolute, csi(to_row));
      consider(vertical, vertical_size, kRepeat, rows_down > 0 ? rows : 2 * rows);
    }
    if (columns_right != 0) {
      // A carriage return to the terminal's first column, backspaces to the left, CHA, CUF
      // or CUB.
      if (to_column == 1) consider(horizontal, horizontal_size, kReturn, 1);
      consider(horizontal, horizontal_size, kAbsolute, csi(to_column));
      consider(horizontal, horizontal_size, kRelative, csi(columns));
      if (columns_right < 0) consider(horizontal, horizontal_size, kRepeat, columns);
    }
  }
  std::size_t size = 0;
  const auto sequence = [&](int n, char final) {
    best[size++] = '\x1b';
    best[size++] = '[';
    if (n != 1) size += AppendNumber(best + size, n);
    best[size++] = final;
  };
  if (cursor_row == 0 || vertical_size + horizontal_size >= cup) {
    best[size++] = '\x1b';
    best[size++] = '[';
    if (to_row != 1) size += AppendNumber(best + size, to_row);
    if (to_column != 1) {
      best[size++] = ';';
      size += AppendNumber(best + size, to_column);
    }
    best[size++] = 'H';
    return size;
  }
  if (horizontal == kReturn) best[size++] = '\r';
  switch (vertical) {
    case kRepeat:
      for (int k = 0; k < rows; ++k) {
        if (rows_down < 0) best[size++] = '\x1b';
        best[size++] = rows_down > 0 ? '\n' : 'M';
      }
      break;
    case kRelative: sequence(rows, rows_down > 0 ? 'B' : 'A'); break;  // CUD, CUU
    case kAbsolute: sequence(to_row, 'd'); break;                      // VPA
    default: break;
  }
  switch (horizontal) {
    case kRepeat:
      for (int k = 0; k < columns; ++k) best[size++] = '\b';
      break;
    case kRelative: sequence(columns, columns_right > 0 ? 'C' : 'D'); break;  // CUF, CUB
    case kAbsolute: sequence(to_column, 'G'); break;                          // CHA
    default: break;
  }
  return size;
}

bool CellPainter::LooksLike(const Shown& shown, const Shown& want) {
  if (shown.ch != want.ch || ((shown.attr ^ want.attr) & 0x70) != 0) return false;
  return IsBlank(want.ch) || ((shown.attr ^ want.attr) & 0x8F) == 0;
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

void CellPainter::Rehearse(const TextScreen& screen, const Font& font, bool cursor_shown) {
  if (!valid_) return;
  const Snapshot snapshot = Save();
  const int cursor_shown_before = cursor_shown_;
  const std::size_t undo_from = undo_.size();
  logging_ = true;
  rehearsing_ = true;
  rehearsal_.clear();
  Paint(screen, font, rehearsal_, cursor_shown);
  rehearsing_ = false;
  logging_ = false;
  Restore(snapshot);
  Undo(undo_from);
  cursor_shown_ = cursor_shown_before;
}

void CellPainter::Paint(const TextScreen& screen, const Font& font, std::string& out, bool cursor_shown) {
  std::array<bool, TextScreen::kColumns * TextScreen::kRows> all;
  all.fill(true);
  Paint(screen, font, all, out, cursor_shown);
}

void CellPainter::Put(char16_t ch, std::string& out) {
  const char line = LineDrawingOf(ch, kitty_);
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
  const char line = LineDrawingOf(ch, kitty_);
  const bool either = InBothSets(ch);
  fits = either || (charset_ == (line ? Charset::kLineDrawing : Charset::kAscii));
  if (line || ch < 0x80) return 1;
  return ch < 0x800 ? 2 : 3;
}

void CellPainter::FillGap(int column, int row, std::string& out, const Rectangle* recoloured) {
  // A few cells the terminal already shows right, between the cursor and the next changed
  // cell, may be shorter to write again than a move over them: in the colours and the
  // character set the terminal has now (any colours inside a rectangle to be recoloured).
  constexpr int kMostCells = 4;
  if (row != cursor_row_ || column <= cursor_column_ || column - cursor_column_ > kMostCells) return;
  const bool pen_known = pen_.foreground >= 0 && pen_.background >= 0 && pen_.blink >= 0;
  std::size_t bytes = 0;
  for (int c = cursor_column_; c < column; ++c) {
    const Shown& cell = shown_[(row - 1) * TextScreen::kColumns + (c - 1)];
    bool fits = false;
    bytes += Bytes(cell.ch, fits);
    const bool inside = pen_known && recoloured && row >= recoloured->top && row <= recoloured->bottom &&
                        c >= recoloured->left && c <= recoloured->right;
    if (!fits || (!inside && !PenFits(cell.attr, !IsBlank(cell.ch)))) return;
  }
  // The move: CUF, 3 bytes for one cell, 4 for up to 9.
  const std::size_t move = column - cursor_column_ == 1 ? 3 : 4;
  if (bytes >= move) return;
  for (int c = cursor_column_; c < column; ++c) {
    Shown& cell = Touch((row - 1) * TextScreen::kColumns + (c - 1));
    Put(cell.ch, out);
    last_ch_ = cell.ch;
    if (pen_known) cell.attr = PenAttr();
    cell.foreground_unknown = !pen_known;
  }
  cursor_column_ = column;
}

bool CellPainter::FindRegions() {
  // Runs of cells along a row, joined across short gaps, and runs in the rows below that
  // overlap them make a region (a key of the keyboard picture, the arrow).
  constexpr int kJoinGap = 2;
  runs_.clear();
  regions_.clear();
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const int index = order_[k], row = index / TextScreen::kColumns, column = index % TextScreen::kColumns;
    if (!runs_.empty() && runs_.back().row == row && column - runs_.back().last_column <= kJoinGap + 1) {
      runs_.back().last_column = column;
      ++runs_.back().count;
      continue;
    }
    runs_.push_back({static_cast<int>(k), 1, row, column, column, static_cast<int>(runs_.size())});
  }
  const auto root = [&](int i) {
    while (runs_[i].region != i) i = runs_[i].region = runs_[runs_[i].region].region;
    return i;
  };
  bool joined_all = true;
  for (std::size_t i = 0, above = 0; i < runs_.size(); ++i) {
    while (runs_[above].row < runs_[i].row - 1) ++above;
    for (std::size_t j = above; j < i && runs_[j].row == runs_[i].row - 1; ++j) {
      if (runs_[j].first_column > runs_[i].last_column || runs_[i].first_column > runs_[j].last_column)
        continue;
      const int a = root(static_cast<int>(i)), b = root(static_cast<int>(j));
      runs_[std::max(a, b)].region = std::min(a, b);
    }
    joined_all = joined_all && root(static_cast<int>(i)) == 0;
  }
  // The runs of each region together, in their own order.
  for (std::size_t i = 0; i < runs_.size(); ++i) runs_[i].region = root(static_cast<int>(i));
  if (!joined_all)
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const Run& a, const Run& b) { return a.region < b.region; });
  for (std::size_t i = 0; i < runs_.size(); ++i)
    if (i == 0 || runs_[i].region != runs_[i - 1].region) regions_.push_back({static_cast<int>(i), 0, false});
  for (std::size_t r = 0; r < regions_.size(); ++r)
    regions_[r].end = r + 1 < regions_.size() ? regions_[r + 1].first_run : static_cast<int>(runs_.size());
  return !joined_all;
}

void CellPainter::OrderByRegions(int cursor_to) {
  // Each region written whole, row by row, before the next, rather than the rows of two
  // regions side by side taking turns (a move across and a colour change each time): the
  // regions one after the other, each time the one the cursor and the colours get to most
  // cheaply (the cursor stays where the last answer left it when it is hidden); in the
  // order of their first cells when there are too many to weigh.
  if (!FindRegions()) return;  // one region: row by row as it stands
  constexpr std::size_t kMostWeighed = 32;
  int column = cursor_column_, row = cursor_row_, foreground = pen_.foreground, background = pen_.background;
  reordered_.clear();
  for (std::size_t done = 0; done < regions_.size(); ++done) {
    std::size_t pick = done;
    if (regions_.size() <= kMostWeighed) {
      std::size_t least = SIZE_MAX;
      for (std::size_t r = 0; r < regions_.size(); ++r) {
        if (regions_[r].taken) continue;
        const int first = order_[runs_[regions_[r].first_run].first];
        const std::uint8_t attr = wanted_[first].attr;
        char bytes[24];
        const std::size_t cost =
            Move(column, row, first % TextScreen::kColumns + 1, first / TextScreen::kColumns + 1, bytes) +
            ((attr & 0x0F) != foreground || ((attr >> 4) & 0x07) != background ? 5 : 0);
        if (cost < least) least = cost, pick = r;
      }
    }
    Region& region = regions_[pick];
    region.taken = true;
    for (int run = region.first_run; run < region.end; ++run)
      reordered_.insert(reordered_.end(), order_.begin() + runs_[run].first,
                        order_.begin() + runs_[run].first + runs_[run].count);
    const int last = reordered_.back();
    column = last % TextScreen::kColumns + 2;
    row = last / TextScreen::kColumns + 1;
    if (column > TextScreen::kColumns) column = row = 0;
    foreground = wanted_[last].attr & 0x0F;
    background = (wanted_[last].attr >> 4) & 0x07;
  }
  // Kept only where it comes out shorter than row by row.
  if (Estimate(reordered_, cursor_to) < Estimate(order_, cursor_to)) order_.swap(reordered_);
}

CellPainter::Snapshot CellPainter::Save() const {
  return {pen_, charset_, last_ch_, last_, repeats_, cursor_column_, cursor_row_, cells_written_};
}

void CellPainter::Restore(const Snapshot& snapshot) {
  pen_ = snapshot.pen;
  charset_ = snapshot.charset;
  last_ch_ = snapshot.last_ch;
  last_ = snapshot.last;
  repeats_ = snapshot.repeats;
  cursor_column_ = snapshot.cursor_column;
  cursor_row_ = snapshot.cursor_row;
  cells_written_ = snapshot.cells_written;
}

void CellPainter::WriteCell(int index, const Rectangle* recoloured, std::string& out) {
  const bool any_pen = recoloured != nullptr;
  const int column = index % TextScreen::kColumns + 1, row = index / TextScreen::kColumns + 1;
  Shown now = wanted_[index];
  // A cell already shown right (by a rectangle or a region before) is left alone.
  if (valid_ && !any_pen && LooksLike(shown_[index], now)) return;
  // In whatever colours the terminal has, where it is known to have any.
  if (any_pen && pen_.foreground >= 0 && pen_.background >= 0 && pen_.blink >= 0) now.attr = PenAttr();
  // A blank shows only its background: its foreground and blink need not be set (but in a
  // whole frame, so that the terminal's cursor over any cell shows the right colours).
  const bool foreground_matters = !any_pen && (!IsBlank(now.ch) || !valid_);
  if (!last_.empty() && now.ch == last_ch_ && column == cursor_column_ && row == cursor_row_ &&
      PenFits(now.attr, foreground_matters)) {
    ++repeats_;  // the same character right after itself in the same colours
  } else {
    FlushRepeats(out);
    FillGap(column, row, out, recoloured);
    MoveTo(column, row, out);
    SetColours(now.attr, foreground_matters, out);
    Put(now.ch, out);
    last_ch_ = now.ch;
  }
  // What the terminal now has there: for a blank, its foreground is the pen's.
  now.foreground_unknown = pen_.foreground < 0 || pen_.blink < 0;
  if (!now.foreground_unknown) now.attr = PenAttr();
  Touch(index) = now;
  ++cells_written_;
  // After the last column the terminal's cursor waits to wrap: place it anew.
  if (column == TextScreen::kColumns)
    cursor_column_ = cursor_row_ = 0;
  else
    ++cursor_column_;
}

void CellPainter::WriteRectangle(const Rectangle& rectangle, std::string& out) {
  FlushRepeats(out);
  // The foreground and background always; blink where a character in it blinks otherwise.
  const int blink = rectangle.attr >> 7;
  bool set_blink = false;
  for (int row = rectangle.top; row <= rectangle.bottom; ++row)
    for (int column = rectangle.left; column <= rectangle.right; ++column) {
      const Shown& cell = shown_[(row - 1) * TextScreen::kColumns + column - 1];
      set_blink = set_blink || (!IsBlank(cell.ch) && (cell.attr >> 7) != blink);
    }
  out += "\x1b[";
  for (const int n : {origin_row_ + rectangle.top - 1, origin_column_ + rectangle.left - 1,
                      origin_row_ + rectangle.bottom - 1, origin_column_ + rectangle.right - 1}) {
    AppendNumber(out, n);
    out += ';';
  }
  const int foreground = rectangle.attr & 0x0F, background = (rectangle.attr >> 4) & 0x07;
  AppendNumber(out, (foreground & 8 ? 90 : 30) + TerminalColourOf(foreground & 7));
  out += ';';
  AppendNumber(out, 40 + TerminalColourOf(background));
  if (set_blink) out += blink ? ";5" : ";25";
  out += "$r";
  for (int row = rectangle.top; row <= rectangle.bottom; ++row)
    for (int column = rectangle.left; column <= rectangle.right; ++column) {
      Shown& cell = Touch((row - 1) * TextScreen::kColumns + column - 1);
      cell.foreground_unknown = false;
      cell.attr =
          static_cast<std::uint8_t>(foreground | background << 4 | (set_blink ? blink : cell.attr >> 7) << 7);
    }
  last_.clear();
}

void CellPainter::Execute(const std::vector<Step>& steps, std::string& out) {
  for (const Step& step : steps) {
    if (step.kind == Step::Kind::kRectangle)
      WriteRectangle(rectangles_[step.index], out);
    else
      WriteCell(step.index, step.kind == Step::Kind::kCellAnyPen ? &rectangles_[step.rectangle] : nullptr,
                out);
  }
}

CellPainter::Shown& CellPainter::Touch(int index) {
  if (logging_) undo_.push_back({static_cast<std::int16_t>(index), shown_[index]});
  return shown_[index];
}

void CellPainter::Undo(std::size_t to) {
  while (undo_.size() > to) {
    shown_[undo_.back().first] = undo_.back().second;
    undo_.pop_back();
  }
}

std::size_t CellPainter::EndCost(int cursor_to) const {
  char bytes[24];
  if (cursor_to >= 0)
    return Move(cursor_column_, cursor_row_, cursor_to % TextScreen::kColumns + 1,
                cursor_to / TextScreen::kColumns + 1, bytes);
  // A hidden cursor stays where the drawing ends, and the next Paint starts there. What it
  // will change is guessed as the cells that changed to something they did not show before
  // the last Paint either (what moves on, like a lit key or a pointer, rather than going
  // back to how it was), region by region: the cost is that of the shortest way from here
  // through those regions, each from its first such cell to its last.
  constexpr int kMostGuessed = 3;
  int first[kMostGuessed], last[kMostGuessed], guessed = 0;
  for (const Region& region : regions_) {
    int region_first = -1, region_last = -1;
    for (int run = region.first_run; run < region.end; ++run)
      for (int k = runs_[run].first; k < runs_[run].first + runs_[run].count; ++k) {
        const int index = order_[k];
        if (LooksLike(older_[index], wanted_[index])) continue;
        if (region_first < 0) region_first = index;
        region_last = index;
      }
    if (region_first < 0) continue;
    if (guessed == kMostGuessed) return 0;  // too many to guess from
    first[guessed] = region_first;
    last[guessed++] = region_last;
  }
  const auto move = [&](int column, int row, int to) {
    return Move(column, row, to % TextScreen::kColumns + 1, to / TextScreen::kColumns + 1, bytes);
  };
  int order[kMostGuessed] = {0, 1, 2};
  std::size_t least = 0;
  bool any = false;
  do {
    std::size_t cost = move(cursor_column_, cursor_row_, first[order[0]]);
    for (int k = 1; k < guessed; ++k) {
      const int after = last[order[k - 1]] + 1;
      cost += move(after % TextScreen::kColumns + 1, after / TextScreen::kColumns + 1, first[order[k]]);
    }
    if (!any || cost < least) least = cost, any = true;
  } while (guessed > 1 && std::next_permutation(order, order + guessed));
  return guessed ? least : 0;
}

std::size_t CellPainter::Trial(const std::vector<Step>& steps, int cursor_to, bool whole) {
  const Snapshot snapshot = Save();
  const bool logging = logging_;
  const std::size_t undo_from = undo_.size();
  logging_ = true;
  scratch_.clear();
  Execute(steps, scratch_);
  FlushRepeats(scratch_);
  const std::size_t size = scratch_.size() + (whole ? EndCost(cursor_to) : 0);
  Restore(snapshot);
  Undo(undo_from);
  logging_ = logging;
  return size;
}

void CellPainter::ByPens(const std::vector<Step>& cells, std::vector<Step>& out) const {
  // The cells of each pen together, row by row, the pen of most cells first; a blank goes
  // with the pen of most characters on its background.
  struct PenCount {
    std::uint8_t attr;
    int characters, blanks;
  };
  constexpr int kMostPens = 16;
  PenCount pens[kMostPens];
  int distinct = 0;
  const auto find = [&](std::uint8_t attr) -> PenCount* {
    for (int p = 0; p < distinct; ++p)
      if (pens[p].attr == attr) return &pens[p];
    if (distinct == kMostPens) return nullptr;
    pens[distinct] = {attr, 0, 0};
    return &pens[distinct++];
  };
  for (const Step& step : cells) {
    const Shown& cell = wanted_[step.index];
    if (IsBlank(cell.ch)) continue;
    PenCount* pen = find(cell.attr);
    if (!pen) return;  // too many to group: left out
    ++pen->characters;
  }
  const int with_characters = distinct;
  const auto pen_of = [&](const Shown& cell) -> int {
    if (!IsBlank(cell.ch)) return cell.attr;
    int best = -1;
    for (int p = 0; p < with_characters; ++p)
      if (((pens[p].attr ^ cell.attr) & 0x70) == 0 &&
          (best < 0 || pens[p].characters > pens[best].characters))
        best = p;
    return best >= 0 ? pens[best].attr : cell.attr & 0x70;
  };
  for (const Step& step : cells) {
    const Shown& cell = wanted_[step.index];
    if (!IsBlank(cell.ch)) continue;
    PenCount* pen = find(static_cast<std::uint8_t>(pen_of(cell)));
    if (!pen) return;
    ++pen->blanks;
  }
  if (distinct < 2) return;
  std::stable_sort(pens, pens + distinct, [](const PenCount& a, const PenCount& b) {
    return a.characters + a.blanks > b.characters + b.blanks;
  });
  for (int p = 0; p < distinct; ++p)
    for (const Step& step : cells)
      if (pen_of(wanted_[step.index]) == pens[p].attr) out.push_back(step);
}

void CellPainter::WaysOf(int r, std::vector<std::vector<Step>>& ways) {
  const Region& region = regions_[r];
  // Row by row, and the cells of each pen together.
  ways.resize(2);
  std::vector<Step>& rows = ways[0];
  rows.clear();
  ways[1].clear();
  int top = TextScreen::kRows, bottom = 0, left = TextScreen::kColumns, right = 0;
  for (int run = region.first_run; run < region.end; ++run) {
    for (int k = runs_[run].first; k < runs_[run].first + runs_[run].count; ++k)
      rows.push_back({Step::Kind::kCell, order_[k]});
    top = std::min(top, runs_[run].row + 1);
    bottom = std::max(bottom, runs_[run].row + 1);
    left = std::min(left, runs_[run].first_column + 1);
    right = std::max(right, runs_[run].last_column + 1);
  }
  ByPens(rows, ways[1]);
  if (ways[1].empty() || ways[1] == rows) ways.resize(1);
  // The rows from the last to the first.
  ways.emplace_back();
  if (!UpsideDown(ways[0], ways.back())) ways.pop_back();
  if (!kitty_) return;
  // In kitty: the rectangle around the region in the colours of the most characters (or the
  // next most); first the changed characters that want them (in whatever colours), then the
  // rectangle, then every cell it leaves in colours other than its own, row by row or pen by
  // pen.
  // (Not for a few cells: a rectangle takes 14 bytes at least.)
  constexpr int kLargestRectangle = 240, kFewestCells = 8;
  if ((bottom - top + 1) * (right - left + 1) > kLargestRectangle || ways[0].size() < kFewestCells) return;
  const auto want = [&](int index) { return changed_[index] ? wanted_[index] : before_[index]; };
  struct Vote {
    std::uint8_t attr;
    int count;
  };
  constexpr int kMostVoted = 16;
  Vote votes[kMostVoted];
  int voted = 0;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      const Shown cell = want((row - 1) * TextScreen::kColumns + column - 1);
      if (IsBlank(cell.ch)) continue;
      int v = 0;
      while (v < voted && votes[v].attr != cell.attr) ++v;
      if (v == voted) {
        if (voted == kMostVoted) continue;
        votes[voted++] = {cell.attr, 0};
      }
      ++votes[v].count;
    }
  int first = -1, second = -1;
  for (int v = 0; v < voted; ++v) {
    if (first < 0 || votes[v].count > votes[first].count)
      second = first, first = v;
    else if (second < 0 || votes[v].count > votes[second].count)
      second = v;
  }
  first = first >= 0 ? votes[first].attr : -1;
  second = second >= 0 ? votes[second].attr : -1;
  if (first < 0) first = want(order_[runs_[region.first_run].first]).attr;
  for (const int attr : {first, second}) {
    if (attr < 0) continue;
    rectangles_.push_back({top, left, bottom, right, static_cast<std::uint8_t>(attr)});
    const std::int16_t rectangle = static_cast<std::int16_t>(rectangles_.size() - 1);
    before_rectangle_.clear();
    after_.clear();
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) {
        const int index = (row - 1) * TextScreen::kColumns + column - 1;
        const Shown cell = want(index);
        // Unchanged cells are wanted_ too for the writes after the rectangle.
        if (!changed_[index]) wanted_[index] = cell;
        const Shown recoloured{cell.ch, static_cast<std::uint8_t>(attr)};
        if (LooksLike(recoloured, cell) && cell.ch != before_[index].ch)
          before_rectangle_.push_back({Step::Kind::kCellAnyPen, static_cast<std::int16_t>(index), rectangle});
        else if (!LooksLike({before_[index].ch, recoloured.attr}, cell))
          after_.push_back({Step::Kind::kCell, static_cast<std::int16_t>(index)});
      }
    const Step recolour{Step::Kind::kRectangle, rectangle};
    const auto add = [&](const std::vector<Step>& before, const std::vector<Step>& then) {
      ways.emplace_back(before);
      ways.back().push_back(recolour);
      ways.back().insert(ways.back().end(), then.begin(), then.end());
    };
    add(before_rectangle_, after_);
    grouped_.clear();
    ByPens(after_, grouped_);
    if (!grouped_.empty()) add(before_rectangle_, grouped_);  // (empty: one pen, or too many)
    // Each pass the other way up, so that the second starts near where the first ended (or
    // the region ends near where the next one starts).
    if (UpsideDown(after_, reversed_) && !before_rectangle_.empty()) add(before_rectangle_, reversed_);
    if (UpsideDown(before_rectangle_, reversed_)) add(reversed_, after_);
  }
}

bool CellPainter::UpsideDown(const std::vector<Step>& cells, std::vector<Step>& out) {
  out.clear();
  if (cells.empty() ||
      cells.front().index / TextScreen::kColumns == cells.back().index / TextScreen::kColumns)
    return false;
  // The rows from the last to the first, each still from left to right.
  for (std::size_t end = cells.size(); end > 0;) {
    std::size_t start = end - 1;
    const int row = cells[start].index / TextScreen::kColumns;
    while (start > 0 && cells[start - 1].index / TextScreen::kColumns == row) --start;
    out.insert(out.end(), cells.begin() + static_cast<std::ptrdiff_t>(start),
               cells.begin() + static_cast<std::ptrdiff_t>(end));
    end = start;
  }
  return true;
}

void CellPainter::Box(int r, int& top, int& left, int& bottom, int& right) const {
  const Region& region = regions_[r];
  top = TextScreen::kRows, bottom = 0, left = TextScreen::kColumns, right = 0;
  for (int run = region.first_run; run < region.end; ++run) {
    top = std::min(top, runs_[run].row + 1);
    bottom = std::max(bottom, runs_[run].row + 1);
    left = std::min(left, runs_[run].first_column + 1);
    right = std::max(right, runs_[run].last_column + 1);
  }
}

void CellPainter::SignatureOf(int r, std::vector<std::pair<std::int16_t, Shown>>& signature) const {
  // The region's cells, then every changed cell of its box, each with what it is to show:
  // what its ways are made from (besides what the terminal shows, the same for a rehearsal
  // and the Paint after it).
  signature.clear();
  const Region& region = regions_[r];
  for (int run = region.first_run; run < region.end; ++run)
    for (int k = runs_[run].first; k < runs_[run].first + runs_[run].count; ++k)
      signature.push_back({order_[k], wanted_[order_[k]]});
  signature.push_back({-1, {}});
  int top, left, bottom, right;
  Box(r, top, left, bottom, right);
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      const int index = (row - 1) * TextScreen::kColumns + column - 1;
      if (changed_[index]) signature.push_back({static_cast<std::int16_t>(index), wanted_[index]});
    }
}

void CellPainter::KeepRehearsed() {
  rehearsed_.resize(regions_.size());
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    Rehearsed& kept = rehearsed_[r];
    SignatureOf(static_cast<int>(r), kept.signature);
    kept.ways = region_ways_[r];
    kept.kept = kept_ways_[r];
    // Its rectangles numbered from 0.
    kept.rectangles.clear();
    for (std::vector<Step>& way : kept.ways)
      for (Step& step : way) {
        if (step.kind == Step::Kind::kCell) continue;
        std::int16_t& rectangle = step.kind == Step::Kind::kRectangle ? step.index : step.rectangle;
        const Rectangle& it = rectangles_[static_cast<std::size_t>(rectangle)];
        auto found = std::find(kept.rectangles.begin(), kept.rectangles.end(), it);
        if (found == kept.rectangles.end()) found = kept.rectangles.insert(found, it);
        rectangle = static_cast<std::int16_t>(found - kept.rectangles.begin());
      }
  }
  rehearsal_fresh_ = true;
}

bool CellPainter::TakeRehearsed(int r) {
  if (!rehearsal_fresh_ || rehearsing_) return false;
  SignatureOf(r, signature_);
  for (const Rehearsed& kept : rehearsed_) {
    if (kept.signature != signature_) continue;
    const std::int16_t base = static_cast<std::int16_t>(rectangles_.size());
    rectangles_.insert(rectangles_.end(), kept.rectangles.begin(), kept.rectangles.end());
    region_ways_[r] = kept.ways;
    for (std::vector<Step>& way : region_ways_[r])
      for (Step& step : way) {
        if (step.kind == Step::Kind::kRectangle) step.index = static_cast<std::int16_t>(step.index + base);
        if (step.kind == Step::Kind::kCellAnyPen)
          step.rectangle = static_cast<std::int16_t>(step.rectangle + base);
      }
    kept_ways_[r] = kept.kept;
    ++regions_rehearsed_;
    // What the rectangles' unchanged cells are to show, as WaysOf has it.
    for (const Rectangle& rectangle : kept.rectangles)
      for (int row = rectangle.top; row <= rectangle.bottom; ++row)
        for (int column = rectangle.left; column <= rectangle.right; ++column) {
          const int index = (row - 1) * TextScreen::kColumns + column - 1;
          if (!changed_[index]) wanted_[index] = before_[index];
        }
    return true;
  }
  return false;
}

void CellPainter::RankWays(unsigned ranked) {
  // Each region's two best ways from the state as it stands (but those already ranked).
  if (kept_ways_.size() < regions_.size()) kept_ways_.resize(regions_.size());
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    if (r < 32 && (ranked >> r & 1u)) continue;
    std::size_t best[2] = {SIZE_MAX, SIZE_MAX};
    kept_ways_[r] = {-1, -1};
    for (std::size_t w = 0; w < region_ways_[r].size(); ++w) {
      const std::size_t cost = Trial(region_ways_[r][w]);
      if (cost < best[0]) {
        best[1] = best[0], kept_ways_[r][1] = kept_ways_[r][0];
        best[0] = cost, kept_ways_[r][0] = static_cast<std::int8_t>(w);
      } else if (cost < best[1]) {
        best[1] = cost, kept_ways_[r][1] = static_cast<std::int8_t>(w);
      }
    }
  }
}

std::size_t CellPainter::WriteBestWay(int r, bool ranked, int& way) {
  // Of the region's two ranked ways (its best one alone where ranked from this state), the
  // shorter from the state as it stands, written; returns its bytes.
  const int best = kept_ways_[r][0], second = kitty_ ? kept_ways_[r][1] : -1;
  const auto write = [&](int w) {
    scratch_.clear();
    Execute(region_ways_[r][w], scratch_);
    FlushRepeats(scratch_);
    return scratch_.size();
  };
  way = best;
  if (ranked || second < 0) return write(best);
  // The second tried, then the best written, and undone for the second only if that is
  // shorter.
  const std::size_t second_bytes = Trial(region_ways_[r][second]);
  const Snapshot snapshot = Save();
  const std::size_t undo_from = undo_.size();
  const std::size_t bytes = write(best);
  if (second_bytes >= bytes) return bytes;
  Restore(snapshot);
  Undo(undo_from);
  way = second;
  return write(second);
}

std::size_t CellPainter::PlanRegionByRegion(std::vector<Step>& steps, int cursor_to) {
  if (region_ways_.size() < regions_.size()) region_ways_.resize(regions_.size());
  // A region the rehearsal before this Paint worked out as it is now takes its ways and their
  // ranks from there (the rehearsal started from the same state).
  unsigned ranked = 0;
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    if (TakeRehearsed(static_cast<int>(r)))
      ranked |= 1u << r;
    else
      WaysOf(static_cast<int>(r), region_ways_[r]);
  }
  const Snapshot snapshot = Save();
  const bool logging = logging_;
  const std::size_t undo_from = undo_.size();
  logging_ = true;
  // The trials run from the state the regions before leave; each region's ways are ranked
  // from the state as the Paint finds it, and only its two best weighed again after others.
  RankWays(ranked);
  if (rehearsing_) KeepRehearsed();
  std::size_t bytes = SIZE_MAX;
  constexpr std::size_t kMostOrdered = 3;
  if (regions_.size() <= kMostOrdered) {
    // Few regions: every order of them, walked as a tree of the orders that begin alike (each
    // region written once from the state the ones before it leave), a branch left as soon as
    // it is no shorter than the shortest whole order so far.
    const int count = static_cast<int>(regions_.size());
    std::array<std::pair<int, int>, kMostOrdered> path{}, shortest{};  // (region, way)
    const auto visit = [&](const auto& self, int depth, unsigned taken, std::size_t so_far) -> void {
      if (depth == count) {
        const std::size_t total = so_far + EndCost(cursor_to);
        if (total < bytes) bytes = total, shortest = path;
        return;
      }
      for (int r = 0; r < count; ++r) {
        if (taken & (1u << r)) continue;
        const Snapshot at = Save();
        const std::size_t undo_at = undo_.size();
        int way = 0;
        const std::size_t cost = WriteBestWay(r, depth == 0, way);
        if (so_far + cost < bytes) {
          path[static_cast<std::size_t>(depth)] = {r, way};
          self(self, depth + 1, taken | 1u << r, so_far + cost);
        }
        Restore(at);
        Undo(undo_at);
      }
    };
    visit(visit, 0, 0u, 0);
    steps.clear();
    for (int k = 0; k < count; ++k) {
      const std::vector<Step>& way = region_ways_[shortest[k].first][shortest[k].second];
      steps.insert(steps.end(), way.begin(), way.end());
    }
  } else {
    // More: each time the region whose best way is shortest from where the last one left.
    steps.clear();
    bytes = 0;
    for (Region& region : regions_) region.taken = false;
    for (std::size_t done = 0; done < regions_.size(); ++done) {
      std::size_t least = SIZE_MAX, pick = 0;
      for (std::size_t r = 0; r < regions_.size(); ++r) {
        if (regions_[r].taken) continue;
        for (const int w : kept_ways_[r]) {
          if (w < 0) continue;
          const std::size_t cost = Trial(region_ways_[r][w]);
          if (cost < least) least = cost, pick = r;
        }
      }
      regions_[pick].taken = true;
      int way = 0;
      bytes += WriteBestWay(static_cast<int>(pick), false, way);
      steps.insert(steps.end(), region_ways_[pick][way].begin(), region_ways_[pick][way].end());
    }
    bytes += EndCost(cursor_to);
    Restore(snapshot);
    Undo(undo_from);
  }
  logging_ = logging;
  return bytes;
}

void CellPainter::Plan(int cursor_to) {
  // Region by region on exact costs, where there are few enough regions to weigh (the
  // regions found in order_ as it stands, row by row).
  constexpr std::size_t kMostTried = 8;
  FindRegions();
  const bool tried = regions_.size() <= kMostTried;
  const std::size_t region_by_region = tried ? PlanRegionByRegion(other_steps_, cursor_to) : 0;
  // Row by row, or region by region in the order of an estimate, where that is shorter.
  OrderByRegions(cursor_to);
  steps_.clear();
  for (const int index : order_) steps_.push_back({Step::Kind::kCell, static_cast<std::int16_t>(index)});
  if (tried && region_by_region < Trial(steps_, cursor_to, true)) steps_.swap(other_steps_);
}

std::size_t CellPainter::Estimate(const std::vector<std::int16_t>& order, int cursor_to) const {
  // The moves and colour changes the order needs: a jump to each cell that does not follow
  // the one before, an SGR wherever the colours change, the cursor's move at the end.
  std::size_t bytes = 0;
  int column = cursor_column_, row = cursor_row_;
  int foreground = pen_.foreground, background = pen_.background;
  char scratch[24];
  for (const int index : order) {
    const int to_column = index % TextScreen::kColumns + 1, to_row = index / TextScreen::kColumns + 1;
    bytes += Move(column, row, to_column, to_row, scratch);
    const std::uint8_t attr = wanted_[index].attr;
    const bool blank = IsBlank(wanted_[index].ch);
    const int new_foreground = blank ? foreground : attr & 0x0F, new_background = (attr >> 4) & 0x07;
    if (new_foreground != foreground || new_background != background)
      bytes += new_foreground != foreground && new_background != background ? 8 : 5;
    foreground = new_foreground;
    background = new_background;
    column = to_column == TextScreen::kColumns ? 0 : to_column + 1;
    row = to_column == TextScreen::kColumns ? 0 : to_row;
  }
  if (cursor_to >= 0)
    bytes += Move(column, row, cursor_to % TextScreen::kColumns + 1, cursor_to / TextScreen::kColumns + 1,
                  scratch);
  return bytes;
}

void CellPainter::Paint(const TextScreen& screen, const Font& font,
                        const std::array<bool, TextScreen::kColumns * TextScreen::kRows>& candidates,
                        std::string& out, bool cursor_shown) {
  cells_written_ = 0;
  regions_rehearsed_ = 0;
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
  order_.clear();
  rectangles_.clear();
  for (int index = 0; index < TextScreen::kColumns * TextScreen::kRows; ++index) {
    changed_[index] = false;
    if (valid_ && !candidates[index]) continue;
    const Cell& cell = screen.At(index % TextScreen::kColumns + 1, index / TextScreen::kColumns + 1);
    const Shown now{PrintableOf(font.UnicodeOf(cell.ch)), cell.attr};
    if (valid_ && LooksLike(shown_[index], now)) continue;
    wanted_[index] = now;
    changed_[index] = true;
    order_.push_back(static_cast<std::int16_t>(index));
  }
  const int cursor_to = cursor_shown ? (screen.Row() - 1) * TextScreen::kColumns + screen.Column() - 1 : -1;
  if (valid_ && !order_.empty()) {
    before_ = shown_;
    Plan(cursor_to);
    if (!rehearsing_) older_ = before_;
  } else {
    steps_.clear();
    for (const int index : order_) steps_.push_back({Step::Kind::kCell, static_cast<std::int16_t>(index)});
  }
  Execute(steps_, out);
  FlushRepeats(out);
  valid_ = true;
  // What a rehearsal worked out holds only for the Paint right after it.
  if (!rehearsing_) rehearsal_fresh_ = false;
  // A hidden cursor may stay wherever the drawing left it.
  if (cursor_shown) {
    // A terminal whose cursor takes the colours of the cell under it shows that cell's
    // foreground, a blank's too: there it is made exact.
    const int at = cursor_to;
    const Cell& cell = screen.At(screen.Column(), screen.Row());
    const Shown now{PrintableOf(font.UnicodeOf(cell.ch)), cell.attr};
    if (shown_[at].foreground_unknown || shown_[at].ch != now.ch || shown_[at].attr != now.attr) {
      wanted_[at] = now;
      repeats_ = 0;
      last_.clear();
      MoveTo(screen.Column(), screen.Row(), out);
      SetColours(now.attr, true, out);
      Put(now.ch, out);
      last_ch_ = now.ch;
      Touch(at) = {now.ch, PenAttr()};
      ++cells_written_;
      cursor_column_ = screen.Column() == TextScreen::kColumns ? 0 : screen.Column() + 1;
      if (cursor_column_ == 0) cursor_row_ = 0;
    }
    MoveTo(screen.Column(), screen.Row(), out);
  }
  if (cursor_shown_ != static_cast<int>(cursor_shown)) {
    out += cursor_shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = cursor_shown;
  }
}

}  // namespace pc
