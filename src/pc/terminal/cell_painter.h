// Video memory as a terminal shows it: each cell the Unicode character of its glyph (the
// font's UnicodeOf) in the 16 text colours, the cursor where the program put it. The painter
// remembers what the terminal shows and writes only the cells that differ, moving the
// terminal's cursor and changing its colours only where needed, so that a frame is one
// short string of bytes.
//
// Colours are the terminal's own 16 (SGR 30-37, 90-97, 40-47), the attribute's blink bit
// the terminal's blinking text; the cursor's blink is the terminal's, and where the program's
// cursor shows no underline (over a full block, say) the terminal's cursor is hidden. The
// boxes' single lines are written in the terminal's line drawing set (designated as G1 with
// each full frame, switched to with SO and back with SI, one byte a character and one a
// switch), and a character repeated along a row as REP (CSI n b) where that is shorter.
//
// The changed cells fall into regions (a key of the keyboard picture, the arrow), each
// written whole where that is shorter than row by row, in the way and the order that come
// out shortest, weighed by writing them (a trial from the terminal's state as it stands, then
// undone): row by row from the top or from the bottom, pen by pen, or in kitty recoloured as
// a rectangle in one sequence (DECCARA with every SGR attribute, kitty's extension), its
// changed characters written before it in whatever colours the terminal has and the cells of
// other colours written after it (each pass from the top or from the bottom). Where the
// terminal's cursor is hidden, the drawing ends, other things equal, near a cell that the next
// frame is likely to change again (one that moved on rather than went back).
// Cursor moves are the shortest of CUP, or a move up or down (line feeds, reverse index,
// CUD, CUU, VPA) and one along the row (carriage return, backspaces, CHA, CUF, CUB).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // cursor_shown: does the program's cursor show where it stands? If not, the terminal's is
  // hidden and left where the drawing ended.
  void Paint(const TextScreen& screen, const Font& font, std::string& out, bool cursor_shown = true);
  // The same, looking only at the cells marked in candidates (by (row - 1) * 80 + column - 1:
  // those ShownScreen found changed); the others are taken to be as shown. After Invalidate
  // every cell is drawn all the same.
  void Paint(const TextScreen& screen, const Font& font,
             const std::array<bool, TextScreen::kColumns * TextScreen::kRows>& candidates, std::string& out,
             bool cursor_shown = true);

  // Works out what a Paint would write for the screen as it stands and forgets it: the
  // terminal and the painter are left as they were. While an answer waits (the click's
  // millisecond), so that the Paint after the wait runs on code and data already in cache,
  // and takes the ways of writing each region that has not changed since (and how they
  // ranked) from the rehearsal.
  void Rehearse(const TextScreen& screen, const Font& font, bool cursor_shown);

  // The number of cells the last Paint wrote.
  int CellsWritten() const { return cells_written_; }
  // The number of regions whose ways the last Paint took from the rehearsal before it.
  int RegionsRehearsed() const { return regions_rehearsed_; }

  // The terminal is kitty (it said so): its line drawing set also shows the arrows, the full
  // block and the no-break space, and it changes the colours of a rectangle in one sequence,
  // CSI top;left;bottom;right;SGR $r, once its rectangle extent is set (CSI 2 * x: the
  // machine's part, for as long as it has the terminal).
  void SetKitty(bool kitty) { kitty_ = kitty; }

 private:
  struct Shown {
    char16_t ch = 0;
    std::uint8_t attr = 0;
    // (What the terminal shows: its foreground is not known, a blank written before the
    // pen's foreground was.)
    bool foreground_unknown = false;
    bool operator==(const Shown&) const = default;
  };
  using ShownCells = std::array<Shown, TextScreen::kColumns * TextScreen::kRows>;
  // What the terminal's SGR state is (-1: unknown).
  struct Pen {
    int foreground = -1, background = -1, blink = -1;
  };
  enum class Charset { kUnknown, kAscii, kLineDrawing };
  // One thing a Paint writes: a cell in its own colours, a cell in whatever colours the
  // terminal has (a rectangle recolours it afterwards), or a rectangle recoloured.
  struct Step {
    enum class Kind : std::uint8_t { kCell, kCellAnyPen, kRectangle };
    Kind kind;
    std::int16_t index;  // the cell, or the rectangle in rectangles_
    std::int16_t rectangle = -1;  // of a cell in any colours: the rectangle that recolours it
    bool operator==(const Step&) const = default;
  };
  struct Rectangle {
    int top, left, bottom, right;  // in screen cells, from 1
    std::uint8_t attr;
    bool operator==(const Rectangle&) const = default;
  };
  // What a trial changes, to be put back.
  struct Snapshot {
    Pen pen;
    Charset charset;
    char16_t last_ch;
    std::string last;
    int repeats, cursor_column, cursor_row, cells_written;
  };
  Snapshot Save() const;
  void Restore(const Snapshot& snapshot);
  // shown_[index], to be changed (logged while a trial runs), and the log undone down to to.
  Shown& Touch(int index);
  void Undo(std::size_t to);
  // Does the terminal showing shown look like want (a blank shows only its background)?
  static bool LooksLike(const Shown& shown, const Shown& want);
  // Writes the steps from the terminal's state as it stands.
  void Execute(const std::vector<Step>& steps, std::string& out);
  void WriteCell(int index, const Rectangle* recoloured, std::string& out);
  void WriteRectangle(const Rectangle& rectangle, std::string& out);
  // The bytes the steps take from the state as it stands (whole: with EndCost after them);
  // the state is left as it was.
  std::size_t Trial(const std::vector<Step>& steps, int cursor_to = -1, bool whole = false);
  // What the end of a Paint costs from the state as it stands: the move to cursor_to (>= 0),
  // or for a hidden cursor (-1) a guess at the next Paint's first move.
  std::size_t EndCost(int cursor_to) const;
  // Groups order_ into regions (runs_ sorted by region, regions_); returns whether there is
  // more than one.
  bool FindRegions();
  // steps_: how this Paint writes order_, the shortest of the plans tried.
  void Plan(int cursor_to);
  // Each region whole, each time the region and the way of writing it that take the fewest
  // bytes from where the last one left the terminal; into steps. Returns their bytes, the
  // cursor's move at the end included.
  std::size_t PlanRegionByRegion(std::vector<Step>& steps, int cursor_to);
  // kept_ways_: each region's two best ways from the state as it stands (but the regions
  // of the mask ranked, by bit).
  void RankWays(unsigned ranked);
  // The box of region r, in screen cells from 1.
  void Box(int r, int& top, int& left, int& bottom, int& right) const;
  void SignatureOf(int r, std::vector<std::pair<std::int16_t, Shown>>& signature) const;
  // A rehearsal keeps its regions' ways and ranks; the Paint after it takes those of a
  // region that is the same (returns whether it could).
  void KeepRehearsed();
  bool TakeRehearsed(int r);
  // Writes the better of region r's two best ways from the state as it stands (ranked: the
  // state is the one they were ranked from), which into way; returns its bytes.
  std::size_t WriteBestWay(int r, bool ranked, int& way);
  // The ways of writing a region of regions_: row by row (from the top or from the bottom),
  // pen by pen; in kitty also as a rectangle.
  void WaysOf(int region, std::vector<std::vector<Step>>& ways);
  // The cells (row by row, as written) with their rows from the last to the first into out;
  // false (nothing) when they are all in one row.
  static bool UpsideDown(const std::vector<Step>& cells, std::vector<Step>& out);
  // Appends cells (steps of kCell) to out the cells of each pen together.
  void ByPens(const std::vector<Step>& cells, std::vector<Step>& out) const;
  void MoveTo(int column, int row, std::string& out);
  // The shortest move from the cursor at (cursor_column, cursor_row) (0: unknown) to
  // (column, row), in screen cells, into bytes; returns its length.
  std::size_t Move(int cursor_column, int cursor_row, int column, int row, char* bytes) const;
  // The terminal's SGR state as an attribute (its parts known).
  std::uint8_t PenAttr() const {
    return static_cast<std::uint8_t>(pen_.foreground | pen_.background << 4 | pen_.blink << 7);
  }
  // Do the terminal's colours already show attr (its background alone for a blank)?
  bool PenFits(std::uint8_t attr, bool foreground_matters) const;
  void SetColours(std::uint8_t attr, bool foreground_matters, std::string& out);
  // Writes one character, switching the character set where it needs the other.
  void Put(char16_t ch, std::string& out);
  // Writes the repeats of the last character that are still owed.
  void FlushRepeats(std::string& out);
  // The bytes ch takes, and whether it fits the character set the terminal has now.
  std::size_t Bytes(char16_t ch, bool& fits) const;
  // Writes the unchanged cells from the cursor up to (column, row) again where that is
  // shorter than moving over them (in any colours where a rectangle recolours them after).
  void FillGap(int column, int row, std::string& out, const Rectangle* recoloured);
  // Puts the cells to write (order_, row by row) in the order of their regions where that
  // is shorter; cursor_to: where the cursor goes at the end (by index), -1 nowhere.
  void OrderByRegions(int cursor_to);
  // About how many bytes of moves and colours the cells take in that order.
  std::size_t Estimate(const std::vector<std::int16_t>& order, int cursor_to) const;

  bool valid_ = false;
  bool kitty_ = false;
  int origin_column_ = 1, origin_row_ = 1;
  ShownCells shown_{};
  Pen pen_;
  Charset charset_ = Charset::kUnknown;
  // The last character written (as its bytes) and how often it is still to be repeated.
  char16_t last_ch_ = 0;
  std::string last_;
  int repeats_ = 0;
  // The terminal's cursor, in screen cells (0: unknown, e.g. after the last column).
  int cursor_column_ = 0, cursor_row_ = 0;
  int cursor_shown_ = -1;  // is the terminal's cursor shown (-1: unknown)?
  int cells_written_ = 0;
  // The cells a Paint writes (by index), in the order written, and what each is to show.
  std::vector<std::int16_t> order_, reordered_;
  ShownCells wanted_{};
  struct Run {
    int first, count;  // in order_
    int row, first_column, last_column;
    int region;  // the run that stands for its region (the union's parent while joining)
  };
  std::vector<Run> runs_;
  struct Region {
    int first_run, end;  // its runs in runs_, [first_run, end)
    bool taken;
  };
  std::vector<Region> regions_;
  std::vector<Step> steps_, other_steps_, after_, trial_steps_, before_rectangle_, grouped_, reversed_;
  std::vector<Rectangle> rectangles_;
  std::vector<std::vector<std::vector<Step>>> region_ways_;  // each region's ways
  std::vector<std::array<std::int8_t, 2>> kept_ways_;        // and the two weighed again
  // While a trial runs, what it changed in shown_, to be put back.
  bool logging_ = false;
  bool rehearsing_ = false;  // (a Rehearse's Paint)
  // What the last rehearsal worked out for each region, while no Paint has followed it.
  struct Rehearsed {
    std::vector<std::pair<std::int16_t, Shown>> signature;
    std::vector<std::vector<Step>> ways;
    std::vector<Rectangle> rectangles;  // the ways' rectangles, from 0
    std::array<std::int8_t, 2> kept;
  };
  std::vector<Rehearsed> rehearsed_;
  bool rehearsal_fresh_ = false;
  int regions_rehearsed_ = 0;
  std::vector<std::pair<std::int16_t, Shown>> signature_;
  std::vector<std::pair<std::int16_t, Shown>> undo_;
  std::string scratch_, rehearsal_;
  // What the terminal showed when the Paint began (the trials put it back).
  ShownCells before_{};
  // What it showed before the Paint before.
  ShownCells older_{};
  // The cells order_ holds, by index.
  std::array<bool, TextScreen::kColumns * TextScreen::kRows> changed_{};
};

// A page of plain text in place of the screen: the terminal cleared (default colours), the
// text (UTF-8) word by word in lines as wide as the terminal, as many as it has rows.
std::string PlainPage(std::string_view utf8, int columns, int rows);

// The character a terminal may be given for a glyph: control characters and the lone
// surrogates of a bad font table become blanks.
char16_t PrintableOf(char16_t c);

}  // namespace pc
