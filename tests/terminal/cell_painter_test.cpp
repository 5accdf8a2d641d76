#include "pc/terminal/cell_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::string Paint(pc::CellPainter& painter, const pc::TextScreen& screen, const pc::Font& font) {
  std::string out;
  painter.Paint(screen, font, out);
  return out;
}

TEST(CellPainter, TheFirstFrameDrawsEveryCellThenOnlyWhatChanged) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  const std::string first = Paint(painter, screen, font);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b(B\x1b)0\x0f\x1b[2J", 0), 0u)
      << "a full frame starts on a clear terminal, ASCII as G0 and the line drawing set as G1";
  EXPECT_EQ(painter.CellsWritten(), 80 * 25);
  // One colour setting for the whole blank screen (its foreground too, so that a cursor that
  // takes the colours of the cell under it shows them right).
  EXPECT_NE(first.find("\x1b[37;40m"), std::string::npos);
  EXPECT_EQ(first.find("\x1b[37;40m"), first.rfind("\x1b[37;40m"));
  EXPECT_EQ(Paint(painter, screen, font), "") << "nothing changed, nothing written";

  // A yellow x on blue at column 5 of row 3, the cursor right after it: one placement, the
  // colours, the character; the terminal's cursor is already where the program's is.
  screen.GoTo(5, 3);
  screen.SetAttribute(0x1E);
  screen.Put('x');
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;5H\x1b[93;44mx");
  EXPECT_EQ(painter.CellsWritten(), 1);
  // The same colours again: no colour change, one column skipped; the cursor goes home
  // afterwards.
  screen.GoTo(7, 3);
  screen.Put('y');
  screen.GoTo(1, 1);
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[Cy\x1b[H");
  // Only the foreground changes; a blank on the old background needs no colour at all.
  screen.GoTo(9, 3);
  screen.SetAttribute(0x14);
  screen.Put('z');
  screen.SetAttribute(0x17);
  screen.Put(' ');
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;9H\x1b[31mz ");
}

// A blank whose foreground alone changed is left as it is, but where the cursor shows: a
// terminal whose cursor takes the colours of the cell under it shows that foreground.
TEST(CellPainter, TheCellUnderTheCursorHasItsForegroundExact) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  Paint(painter, screen, font);
  // Blanks of row 3 to red on black, the cursor away from them: nothing to write.
  screen.SetAttribute(0x04);
  for (int column = 1; column <= 5; ++column) {
    screen.GoTo(column, 3);
    screen.Put(' ');
  }
  screen.GoTo(1, 1);
  EXPECT_EQ(Paint(painter, screen, font), "");
  // The cursor onto one of them: it is written in its colours, the cursor put back on it.
  screen.GoTo(4, 3);
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;4H\x1b[31m \b");
  // Onto the next one, and with the program's blank changed to another foreground there.
  screen.GoTo(5, 3);
  screen.SetAttribute(0x02);
  screen.Put(' ');
  screen.GoTo(5, 3);
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[C\x1b[32m \b");
  EXPECT_EQ(Paint(painter, screen, font), "");
}

// Where the program's cursor shows nothing the terminal's is hidden, once, and not moved
// there; shown again, it is put in place.
TEST(CellPainter, AHiddenCursorIsNeitherMovedNorHiddenAgain) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  std::string out;
  painter.Paint(screen, font, out, false);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25l") << "the first frame says which it is";
  screen.GoTo(3, 2);
  screen.Put('a');
  screen.GoTo(1, 25);
  out.clear();
  painter.Paint(screen, font, out, false);
  EXPECT_EQ(out, "\x1b[2;3Ha");
  out.clear();
  painter.Paint(screen, font, out, true);
  EXPECT_EQ(out, "\x1b[25H\x1b[?25h");
  out.clear();
  painter.Paint(screen, font, out, true);
  EXPECT_EQ(out, "");
}

// Boxes changed side by side in the same rows are each written whole, the one nearest the
// cursor first, rather than row by row taking turns between them.
TEST(CellPainter, RegionsAreWrittenWholeTheNearestFirst) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  std::string out;
  painter.Paint(screen, font, out, false);
  // The cursor left at row 18 (hidden), then a 3 x 3 box at columns 5-7 and one at 70-72 of
  // rows 2-4, and one cell beside the cursor.
  screen.GoTo(10, 18);
  screen.SetAttribute(0x1E);
  screen.Put('#');
  out.clear();
  painter.Paint(screen, font, out, false);
  for (const int column : {5, 70})
    for (int row = 2; row <= 4; ++row) {
      screen.GoTo(column, row);
      screen.Write("abc");
    }
  screen.GoTo(9, 18);
  screen.Put('*');
  out.clear();
  painter.Paint(screen, font, out, false);
  EXPECT_EQ(out, "\b\b*\x1b[2;5Habc\n\b\b\babc\n\b\b\babc\x1b[2;70Habc\n\b\b\babc\n\b\b\babc");
}

// A hidden cursor stays where the drawing ends and the next frame starts from there: the
// drawing ends at what moved on (the key lit, the pointer one step further along its row),
// which the next frame is likely to change again, rather than at the key put out, which went
// back to how it was.
TEST(CellPainter, AHiddenCursorIsLeftByWhatMovedOn) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  std::string out;
  painter.Paint(screen, font, out, false);
  for (int key = 0; key < 6; ++key) {
    // Two keys of three rows taking turns to be lit, the pointer two columns on each time.
    const int lit = key % 2 ? 9 : 2, put_out = key % 2 ? 2 : 9;
    for (int row = 2; row <= 4; ++row) {
      screen.GoTo(lit, row);
      screen.SetAttribute(0x1E);
      screen.Write("abc");
      screen.GoTo(put_out, row);
      screen.SetAttribute(0x02);
      screen.Write("xyz");
    }
    screen.GoTo(10 + 2 * key, 10);
    screen.Write("  ^");
    out.clear();
    painter.Paint(screen, font, out, false);
    if (key > 0) {
      EXPECT_NE(out.substr(out.size() - 3), "xyz") << "key " << key << ": " << out;
    }
  }
}

// What a rehearsal worked out for a region that has not changed since is taken by the Paint
// after it, which writes what a painter that never rehearsed writes: keys of several colours
// lit and put out while the click waits, then the pointer moved on after it.
TEST(CellPainter, ThePaintAfterARehearsalWritesWhatItWouldWithout) {
  for (const bool kitty : {false, true}) {
    pc::TextScreen screen;
    pc::Font font;
    pc::CellPainter painter, twin;
    painter.SetKitty(kitty);
    twin.SetKitty(kitty);
    std::string out, twin_out;
    painter.Paint(screen, font, out, false);
    twin.Paint(screen, font, twin_out, false);
    int taken = 0;
    for (int key = 0; key < 8; ++key) {
      // Boxes of 3 x 9 cells: lit in one colour, a few lines and the label changed; put out in
      // two colours.
      const int lit = 2 + 10 * (key % 3), put_out = 2 + 10 * ((key + 2) % 3);
      for (int row = 2; row <= 4; ++row)
        for (int k = 0; k < 9; ++k) {
          const bool line = row != 3 && k % 3 == 1, label = row == 3 && k == 4;
          screen.GoTo(lit + k, row);
          screen.SetAttribute(0x1E);
          screen.Put(label ? 'a' + key : line ? 0xC2 : 0xC4);
          screen.GoTo(put_out + k, row);
          screen.SetAttribute(k % 4 ? 0x02 : 0x0A);
          screen.Put(label ? 'A' + key : 0xC4);
        }
      screen.GoTo(10 + 2 * key, 18);
      screen.SetAttribute(0x07);
      screen.Put(' ');
      painter.Rehearse(screen, font, false);
      screen.GoTo(12 + 2 * key, 18);
      screen.Put(0x18);
      out.clear();
      twin_out.clear();
      painter.Paint(screen, font, out, false);
      twin.Paint(screen, font, twin_out, false);
      ASSERT_EQ(out, twin_out) << (kitty ? "kitty, " : "") << "key " << key;
      taken += painter.RegionsRehearsed();
    }
    EXPECT_GT(taken, 8) << "the rehearsals' regions were hardly taken";
  }
}

// Each move is the shortest that gets there from where the terminal's cursor is.
TEST(CellPainter, CursorMovesAreTheShortestFromWhereTheCursorStands) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  Paint(painter, screen, font);
  struct Case {
    int from_column, from_row, to_column, to_row;
    const char* move;
  };
  // clang-format off
  const Case cases[] = {
      {10, 5, 11, 5, "\x1b[C"},   {10, 5, 14, 5, "\x1b[4C"},  {10, 5, 9, 5, "\b"},
      {10, 5, 7, 5, "\b\b\b"},    {20, 5, 16, 5, "\x1b[4D"},  {10, 5, 8, 6, "\n\b\b"},
      {10, 5, 1, 5, "\r"},        {70, 5, 20, 5, "\x1b[20G"}, {10, 5, 10, 6, "\n"},
      {10, 5, 10, 2, "\x1b[3A"},  {10, 20, 10, 3, "\x1b[3d"},  {10, 15, 1, 16, "\r\n"},
      {10, 5, 1, 9, "\x1b[9H"},   {10, 5, 30, 7, "\x1b[7;30H"}, {70, 5, 72, 5, "\x1b[2C"},   {20, 15, 21, 16, "\n\x1b[C"}, {10, 5, 12, 6, "\n\x1b[2C"},
      {30, 15, 28, 14, "\x1bM\b\b"}, {10, 5, 40, 9, "\x1b[9;40H"}, {10, 5, 1, 1, "\x1b[H"},
      {10, 5, 30, 1, "\x1b[;30H"},
      // Line feeds for up to three rows down, reverse index for one or two up, each with the
      // shortest move along the row; CUP where the two parts come to as much.
      {10, 5, 10, 8, "\n\n\n"},   {10, 5, 8, 7, "\n\n\b\b"},  {10, 5, 1, 7, "\r\n\n"},
      {10, 5, 10, 4, "\x1bM"},     {10, 5, 10, 3, "\x1b[2A"},   {10, 5, 9, 4, "\x1bM\b"},
      {10, 5, 1, 4, "\r\x1bM"},   {30, 15, 70, 14, "\x1bM\x1b[70G"},
      {30, 15, 70, 13, "\x1b[13;70H"},
  };
  // clang-format on
  for (const Case& c : cases) {
    screen.GoTo(c.from_column, c.from_row);
    Paint(painter, screen, font);
    screen.GoTo(c.to_column, c.to_row);
    EXPECT_EQ(Paint(painter, screen, font), c.move)
        << c.from_column << "," << c.from_row << " -> " << c.to_column << "," << c.to_row;
  }
}

// Box lines go out in the terminal's line drawing set (G1), one byte each and one byte (SO,
// SI) a switch; ASCII below '_' needs no switch back; a run of one character is REP where that is shorter; a short gap of
// unchanged cells is written again rather than moved over.
TEST(CellPainter, LinesInTheLineDrawingSetAndRunsAsRepeats) {
  struct Case {
    std::vector<std::uint8_t> codes;  // written from column 1 of row 5, on the blank screen
    const char* bytes;                // what the painter writes (the cursor then put back at 1, 5)
    const char* first_move = "\x1b[5H";  // to the first cell written
  };
  // clang-format off
  const Case cases[] = {
      {{0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4}, "\x0eq\x1b[5b"},
      {{0xC4, 0xC4}, "\x0eqq"},
      {{0xDA, 0xC4, 0xC2, 0xC4, 0xBF}, "\x0elqwqk"},
      {{0xB3, 'A', '#', '5', 0xB3}, "\x0exA#5x"},
      {{0xB3, 'a', 0xB3}, "\x0ex\x0f" "a\x0ex"},
      {{0xB3, ',', 0xB3}, "\x0ex\x0f,\x0ex"},
      {{'x', 'x', 'x', 'x', 'x', 'x', 'x'}, "x\x1b[6b"},
      {{'x', 'x', 'x', 'x', 'x'}, "xxxxx"},
      // An unchanged blank between two changes is written again: shorter than a move.
      {{'#', ' ', '#'}, "# #"},
      // Farther apart, two regions: the one the cursor goes back to afterwards last.
      {{'#', ' ', ' ', ' ', ' ', ' ', '#'}, "#\r#", "\x1b[5;7H"},
  };
  // clang-format on
  for (const Case& c : cases) {
    pc::TextScreen screen;
    pc::Font font;
    pc::CellPainter painter;
    Paint(painter, screen, font);
    // (A full frame leaves the terminal in the ASCII set.)
    screen.GoTo(1, 5);
    for (const std::uint8_t code : c.codes) screen.Put(code);
    screen.GoTo(1, 5);
    const std::string out = Paint(painter, screen, font);
    const std::string want = std::string(c.first_move) + c.bytes + "\r";
    // (The whole frame before has set the pen's foreground.)
    EXPECT_EQ(out, want) << "case " << c.bytes;
  }
}

// A terminal that reads the sequences the painter writes (placements absolute and relative,
// line feeds, reverse index, backspaces, colours, the clear, the wait to wrap after the last
// column; as kitty, also the arrows, block and no-break space of its line drawing set and
// DECCARA over rectangles, which changes the colours each cell has and nothing else): what it
// shows must be the screen, whatever changed and wherever the cursor was, at any origin.
class ModelTerminal {
 public:
  ModelTerminal(int columns, int rows, bool kitty = false)
      : columns_(columns), rows_(rows), kitty_(kitty), cells_(columns * rows) {}

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 2 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
        ASSERT_TRUE(bytes[i + 2] == '0' || bytes[i + 2] == 'B') << "charset " << bytes[i + 2];
        line_drawing_[bytes[i + 1] == ')'] = bytes[i + 2] == '0';
        i += 3;
        continue;
      }
      if (c == 0x0e || c == 0x0f) {
        shifted_ = c == 0x0e;  // SO: G1, SI: G0
        ++i;
        continue;
      }
      if (c == 0x1b && bytes.compare(i, 5, "\x1b[?25") == 0 && i + 5 < bytes.size()) {
        ASSERT_TRUE(bytes[i + 5] == 'h' || bytes[i + 5] == 'l');
        cursor_shown_ = bytes[i + 5] == 'h';
        i += 6;
        continue;
      }
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
        ASSERT_GT(y_, 0) << "a reverse index on the first row scrolls";
        --y_;  // RI
        wrap_ = false;
        i += 2;
        continue;
      }
      if (c == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
          ++end;
        ASSERT_LT(end, bytes.size());
        if (bytes[end] == '$') {
          ASSERT_TRUE(kitty_) << "DECCARA to a terminal that is not kitty";
          ASSERT_LT(end + 1, bytes.size());
          ASSERT_EQ(bytes[end + 1], 'r');
          ChangeAttributes(bytes.substr(i + 2, end - i - 2));
          i = end + 2;
          continue;
        }
        Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      if (c == '\r') {
        x_ = 0;
        wrap_ = false;
        ++i;
        continue;
      }
      if (c == '\b') {
        x_ = std::max(x_ - 1, 0);
        wrap_ = false;
        ++i;
        continue;
      }
      if (c == '\n') {
        ASSERT_LT(y_, rows_ - 1) << "a line feed on the last row scrolls";
        ++y_;
        wrap_ = false;
        ++i;
        continue;
      }
      ASSERT_GE(c, 0x20) << "a control byte " << int(c);
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      std::string text = bytes.substr(i, length);
      const bool line_drawing = line_drawing_[shifted_];
      ASSERT_FALSE(!kitty_ && line_drawing &&
                   std::string_view("+,-.0").find(static_cast<char>(c)) != std::string_view::npos)
          << "an arrow or a block in the line drawing set: " << c;
      if (line_drawing && kitty_ &&
          std::string_view("+,-.0_").find(static_cast<char>(c)) != std::string_view::npos) {
        static const char* const kKittyShown[] = {"→", "←", "↑", "↓", "█", "\u00A0"};
        text = kKittyShown[std::string_view("+,-.0_").find(static_cast<char>(c))];
      } else if (line_drawing && length == 1 && c >= 0x5F) {
        static const std::string kLines = "jklmnqtuvwx";
        static const char* const kShown[] = {"┘", "┐", "┌", "└", "┼", "─", "├", "┤", "┴", "┬", "│"};
        const std::size_t at = kLines.find(static_cast<char>(c));
        ASSERT_NE(at, std::string::npos) << "a character of the line drawing set not used: " << c;
        text = kShown[at];
      }
      ASSERT_FALSE(line_drawing && length > 1) << "UTF-8 in the line drawing set";
      Draw(text);
      i += length;
    }
  }
  // The cell at (column, row) of the terminal, from 1: its UTF-8 and the SGR numbers in force.
  std::pair<std::string, std::string> At(int column, int row) const {
    const auto& cell = cells_[(row - 1) * columns_ + column - 1];
    return {cell.text, cell.sgr};
  }
  int X() const { return x_ + 1; }
  int Y() const { return y_ + 1; }
  bool CursorShown() const { return cursor_shown_; }

  // The pen as text: foreground, background and blink, or "bg" alone for a blank.
  static std::string PenOf(std::uint8_t attr, bool blank) {
    const int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const std::string background = std::to_string(40 + pc_to_ansi[(attr >> 4) & 7]);
    if (blank) return background;
    return std::to_string((attr & 8 ? 90 : 30) + pc_to_ansi[attr & 7]) + "/" + background + "/" +
           (attr & 0x80 ? "5" : "25");
  }

 private:
  void Draw(const std::string& text) {
    if (wrap_) {
      x_ = 0;
      y_ = std::min(y_ + 1, rows_ - 1);
      wrap_ = false;
    }
    cells_[y_ * columns_ + x_] = {text, sgr_};
    last_ = text;
    if (x_ == columns_ - 1)
      wrap_ = true;
    else
      ++x_;
  }

  struct ModelCell {
    std::string text = " ";
    std::string sgr;
  };
  // DECCARA: rows and columns from 1, then SGR numbers applied to each cell's own colours.
  void ChangeAttributes(const std::string& params) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semicolon = params.find(';', start);
      numbers.push_back(std::stoi("0" + params.substr(start, semicolon - start)));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
    ASSERT_GE(numbers.size(), 5u) << "DECCARA without attributes";
    ASSERT_TRUE(numbers[0] >= 1 && numbers[0] <= numbers[2] && numbers[2] <= rows_) << params;
    ASSERT_TRUE(numbers[1] >= 1 && numbers[1] <= numbers[3] && numbers[3] <= columns_) << params;
    for (int y = numbers[0] - 1; y < numbers[2]; ++y)
      for (int x = numbers[1] - 1; x < numbers[3]; ++x) {
        std::string& sgr = cells_[y * columns_ + x].sgr;
        std::string fg = sgr.empty() ? "37" : sgr.substr(0, sgr.find('/'));
        std::string bg = sgr.empty() ? "40" : sgr.substr(sgr.find('/') + 1, 2);
        std::string blink = sgr.empty() ? "25" : sgr.substr(sgr.rfind('/') + 1);
        for (std::size_t k = 4; k < numbers.size(); ++k) {
          const int p = numbers[k];
          if (p == 5 || p == 25)
            blink = std::to_string(p);
          else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
            fg = std::to_string(p);
          else if (p >= 40 && p <= 47)
            bg = std::to_string(p);
          else
            ADD_FAILURE() << "DECCARA's SGR " << p;
        }
        sgr = fg + "/" + bg + "/" + blink;
      }
  }
  void Csi(const std::string& params, char final) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semicolon = params.find(';', start);
      const std::string part = params.substr(start, semicolon - start);
      numbers.push_back(part.empty() ? 0 : std::stoi(part));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
    const int n = std::max(numbers[0], 1);
    wrap_ = false;
    switch (final) {
      case 'H':
        y_ = std::max(numbers[0], 1) - 1;
        x_ = (numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1;
        break;
      case 'G': x_ = n - 1; break;
      case 'd': y_ = n - 1; break;
      case 'C': x_ = std::min(x_ + n, columns_ - 1); break;
      case 'D': x_ = std::max(x_ - n, 0); break;
      case 'A': y_ = std::max(y_ - n, 0); break;
      case 'B': y_ = std::min(y_ + n, rows_ - 1); break;
      case 'J':
        for (ModelCell& cell : cells_) cell = {" ", background_};
        break;
      case 'b':
        ASSERT_FALSE(last_.empty()) << "REP before any character";
        for (int k = 0; k < n; ++k) Draw(last_);
        return;
      case 'm':
        for (const int p : numbers) {
          if (p == 0)
            foreground_ = "37", background_ = "40", blink_ = "25";
          else if (p == 5 || p == 25)
            blink_ = std::to_string(p);
          else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
            foreground_ = std::to_string(p);
          else if (p >= 40 && p <= 47)
            background_ = std::to_string(p);
          else
            ADD_FAILURE() << "SGR " << p;
        }
        break;
      default: ADD_FAILURE() << "CSI final " << final;
    }
    sgr_ = foreground_ + "/" + background_ + "/" + blink_;
  }

  int columns_, rows_;
  bool kitty_;
  std::vector<ModelCell> cells_;
  int x_ = 0, y_ = 0;
  bool wrap_ = false;
  bool line_drawing_[2] = {false, false};  // G0, G1
  bool shifted_ = false;                   // G1 in use
  bool cursor_shown_ = true;
  std::string last_;
  std::string foreground_ = "37", background_ = "40", blink_ = "25", sgr_ = "37/40/25";
};

TEST(CellPainter, AModelTerminalFedTheFramesShowsTheScreen) {
  for (const auto& [origin_column, origin_row, kitty] :
       {std::tuple{1, 1, false}, std::tuple{11, 4, false}, std::tuple{1, 1, true}, std::tuple{11, 4, true}}) {
    pc::TextScreen screen;
    pc::Font font;
    pc::CellPainter painter;
    painter.Invalidate(origin_column, origin_row);
    painter.SetKitty(kitty);
    ModelTerminal terminal(100, 32, kitty);
    int rectangles = 0;  // frames that recoloured a rectangle
    std::uint32_t random = 12345;
    auto next = [&](std::uint32_t below) {
      random = random * 1103515245u + 12345u;
      return (random >> 8) % below;
    };
    for (int frame = 0; frame < 200; ++frame) {
      // A few cells here and there, a run along a row, characters of every kind.
      const int changes = 1 + static_cast<int>(next(12));
      for (int k = 0; k < changes; ++k) {
        screen.GoTo(1 + static_cast<int>(next(80)), 1 + static_cast<int>(next(25)));
        screen.SetAttribute(static_cast<std::uint8_t>(next(256)));
        const int run = 1 + static_cast<int>(next(4));
        for (int r = 0; r < run; ++r)
          screen.Put(static_cast<std::uint8_t>(next(3) == 0 ? ' ' : 32 + next(224)));
      }
      // Now and then a key of a keyboard picture lit or put out: a box of 3 x 9 cells in new
      // colours, a few of its characters changed, some of its cells in colours of their own.
      if (next(2) == 0) {
        const int left = 1 + static_cast<int>(next(72)), top = 1 + static_cast<int>(next(23));
        const std::uint8_t attr = static_cast<std::uint8_t>(next(256));
        for (int row = top; row < top + 3; ++row)
          for (int column = left; column < left + 9; ++column) {
            screen.GoTo(column, row);
            const pc::Cell cell = screen.At(column, row);
            screen.SetAttribute(next(4) == 0 ? static_cast<std::uint8_t>(next(256)) : attr);
            screen.Put(next(5) == 0 ? static_cast<std::uint8_t>(32 + next(224)) : cell.ch);
          }
      }
      screen.GoTo(1 + static_cast<int>(next(80)), 1 + static_cast<int>(next(25)));
      // The cursor hidden now and then; shown, the terminal's stands where the program's does.
      const bool cursor_shown = next(3) != 0;
      std::string out;
      painter.Paint(screen, font, out, cursor_shown);
      rectangles += out.find("$r") != std::string::npos;
      terminal.Feed(out);
      ASSERT_EQ(terminal.CursorShown(), cursor_shown) << "frame " << frame;
      if (cursor_shown) {
        ASSERT_EQ(terminal.X(), origin_column + screen.Column() - 1) << "frame " << frame;
        ASSERT_EQ(terminal.Y(), origin_row + screen.Row() - 1) << "frame " << frame;
      }
      for (int row = 1; row <= pc::TextScreen::kRows; ++row) {
        for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
          const pc::Cell& cell = screen.At(column, row);
          std::string want;
          pc::AppendUtf8Char(want, pc::PrintableOf(font.UnicodeOf(cell.ch)));
          const bool blank = want == " " || want == "\u00A0";
          const auto [text, pen] = terminal.At(origin_column + column - 1, origin_row + row - 1);
          ASSERT_EQ(text, want) << "frame " << frame << " at " << column << "," << row;
          const std::string shown_pen = blank ? pen.substr(pen.find('/') + 1, 2) : pen;
          ASSERT_EQ(shown_pen, ModelTerminal::PenOf(cell.attr, blank))
              << "frame " << frame << " at " << column << "," << row;
        }
      }
    }
    if (kitty) {
      EXPECT_GT(rectangles, 20) << "the rectangles were hardly tried";
    }
  }
}

TEST(CellPainter, ColoursBlinkAndCharactersAsTheTerminalNamesThem) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  Paint(painter, screen, font);
  // Blinking bright white on red, a box corner (in the line drawing set), a Polish letter
  // loaded over a code (back in ASCII's), and a control character of a bad font table shown
  // as a blank.
  const pc::Glyph glyph{};
  const char16_t letters[] = {u'ą', u'\u0007'};
  const pc::Glyph glyphs[] = {glyph, glyph};
  font.Load(0x86, glyphs, letters);
  screen.GoTo(1, 25);
  screen.SetAttribute(0xCF);
  screen.Put(0xDA);
  screen.Put(0x86);
  screen.Put(0x87);
  screen.GoTo(80, 25);
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[25H\x1b[97;41;5m\x0el\x0fą \x1b[80G");
}

TEST(CellPainter, TheScreenSitsAtItsOriginAndTheLastColumnPlacesTheCursorAnew) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  painter.Invalidate(11, 4);
  Paint(painter, screen, font);
  screen.GoTo(80, 2);
  screen.Put('a');  // wraps the program's cursor to row 3
  screen.Put('b');
  EXPECT_EQ(Paint(painter, screen, font), "\n\x1b[90Ga\x1b[6;11Hb");
  // Invalidated, the next frame is whole again.
  painter.Invalidate(1, 1);
  Paint(painter, screen, font);
  EXPECT_EQ(painter.CellsWritten(), 80 * 25);
}

}  // namespace

namespace {

// How the painter writes a key of 3 x 9 cells lit or put out, with kitty's rectangles and
// without: the rectangle where it is shorter, written whole where it is not, and a model
// terminal fed both frames shows the screen.
TEST(CellPainter, ARegionIsRecolouredAsARectangleInKittyWhereThatIsShorter) {
  struct Case {
    const char* what;
    bool kitty;
    int odd_cells;       // cells of the box in colours of their own (0x0D), from the first
    int changed_cells;   // cells of the box whose character changes, from the last
    int columns = 9;     // the box's width (3 rows)
    const char* wanted;  // what the frame is, or nullptr: checked by the rules below
  };
  // clang-format off
  const Case cases[] = {
      {"one colour, the same characters", true, 0, 0, 9, "\x1b[4;9;6;17;93;44$r"},
      {"a terminal that is not kitty", false, 0, 0, 9, nullptr},
      {"some cells in colours of their own", true, 3, 0, 9, nullptr},
      {"characters changed", true, 0, 4, 9, nullptr},
      {"three cells: no rectangle", true, 0, 0, 1, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    pc::TextScreen screen;
    pc::Font font;
    pc::CellPainter painter;
    painter.SetKitty(c.kitty);
    ModelTerminal terminal(80, 25, c.kitty);
    const auto box = [&](std::uint8_t attr, bool lit) {
      for (int row = 4, k = 0; row <= 6; ++row)
        for (int column = 9; column < 9 + c.columns; ++column, ++k) {
          screen.GoTo(column, row);
          screen.SetAttribute(lit && k < c.odd_cells ? 0x0D : attr);
          const bool changed = lit && k >= 3 * c.columns - c.changed_cells;
          screen.Put(changed ? 0xC5 : (row == 5 ? 'k' : 0xC4));
        }
    };
    box(0x02, false);
    screen.GoTo(1, 25);
    std::string out;
    painter.Paint(screen, font, out, false);
    terminal.Feed(out);
    box(0x1E, true);
    out.clear();
    painter.Paint(screen, font, out, false);
    terminal.Feed(out);
    const std::size_t rectangle = out.find("$r");
    if (c.wanted) {
      EXPECT_EQ(out, c.wanted) << c.what;
    } else if (!c.kitty || c.columns < 3) {
      EXPECT_EQ(rectangle, std::string::npos) << c.what << ": " << out;
      EXPECT_EQ(painter.CellsWritten(), 3 * c.columns) << c.what;
    } else {
      ASSERT_NE(rectangle, std::string::npos) << c.what << ": " << out;
      EXPECT_NE(out.find("93;44$r"), std::string::npos) << c.what << ": in the most cells' colours: " << out;
      // The changed characters before the rectangle (in any colours: no SGR), the cells of
      // other colours after it, and only those.
      EXPECT_EQ(out.find('m'), c.odd_cells ? out.find("\x1b[95m", rectangle) + 4 : std::string::npos)
          << c.what << ": " << out;
      EXPECT_EQ(std::count(out.begin(), out.begin() + rectangle, 'n'), c.changed_cells)
          << c.what << ": " << out;
      EXPECT_EQ(painter.CellsWritten(), c.odd_cells + c.changed_cells) << c.what;
    }
    for (int row = 4; row <= 6; ++row)
      for (int column = 9; column < 9 + c.columns; ++column) {
        const pc::Cell& cell = screen.At(column, row);
        std::string want;
        pc::AppendUtf8Char(want, font.UnicodeOf(cell.ch));
        EXPECT_EQ(terminal.At(column, row), std::pair(want, ModelTerminal::PenOf(cell.attr, false)))
            << c.what << " at " << column << "," << row;
      }
  }
}

}  // namespace
