/*
 * Turns the text screen into pixels, repainting as little as it can. RenderCell draws a cell as
 * colour numbers, one byte a dot, with blinking and the cursor taken from a BlinkPhase.
 * ShownScreen remembers how the cells looked last time, so that Update redraws only those that
 * differ and returns rectangles covering them. PictureScaler then enlarges the dots to the size of
 * an area, mixing neighbouring colours where a pixel straddles two dots; its tables are built once
 * in the constructor and used by each Draw.
 */
#include "pc/render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace pc {
namespace {

constexpr std::uint64_t kFramesPerSecond = 70;
// The character period is a multiple of the cursor period, so characters change only on frames
// where the cursor changes too. NextBlinkChangeMs relies on this and looks at the cursor period
// alone.
constexpr std::uint64_t kCursorHalfPeriodFrames = 8;
constexpr std::uint64_t kCharacterHalfPeriodFrames = 16;

std::uint64_t FrameAt(std::uint64_t ms) { return ms * kFramesPerSecond / 1000; }

// For these codes the ninth dot of a cell repeats the eighth, so that lines join across cells; for
// others it is background.
bool LineDrawingCode(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

}  // namespace

// Indexed by the colour numbers of an attribute. Backgrounds reach only the first eight, as bit 7
// of the attribute means blinking.
const std::array<Rgb, 16> kTextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Both are on at time 0. At frame 8 the cursor goes off; at frame 16 it is back on and blinking
// characters go off.
BlinkPhase BlinkPhaseAt(std::uint64_t ms) {
  const std::uint64_t frame = FrameAt(ms);
  return {frame / kCursorHalfPeriodFrames % 2 == 0, frame / kCharacterHalfPeriodFrames % 2 == 0};
}

// The result is later than ms. From 0 the next change is frame 8, and (8000 + 69) / 70 gives 115
// ms: FrameAt(114) is still 7, FrameAt(115) is 8.
std::uint64_t NextBlinkChangeMs(std::uint64_t ms) {
  const std::uint64_t next_frame = (FrameAt(ms) / kCursorHalfPeriodFrames + 1) * kCursorHalfPeriodFrames;
  // The first millisecond whose frame number reaches next_frame.
  return (next_frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

bool AnyCellBlinks(const TextScreen& screen) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column)
      if (screen.At(column, row).attr & 0x80) return true;
  return false;
}

// Tells whether a cursor drawn in this cell would alter any dot. It looks at neither
// phase.cursor_on nor the cursor's position; callers do that. The cursor is lost when its colour
// equals the background, or when the glyph already fills all its rows with foreground, the ninth
// dot included.
bool UnderlineShows(const TextScreen& screen, const Font& font, BlinkPhase phase, int column, int row) {
  const Cell& cell = screen.At(column, row);
  const std::uint8_t underline = cell.attr & 0x0F;
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  if (underline == background) return false;
  const bool hidden = (cell.attr & 0x80) && !phase.characters_on;
  const Glyph& glyph = font.GlyphOf(cell.ch);
  for (int y = kCursorFirstRow; y <= kCursorLastRow; ++y) {
    // All nine dots of the row in the foreground: eight glyph dots and the repeated ninth.
    if (hidden || glyph.rows[y] != 0xFF || !LineDrawingCode(cell.ch)) return true;
  }
  return false;
}

// The span dots holds the whole display, not one cell; column and row count from 1.
void RenderCell(const TextScreen& screen, const Font& font, BlinkPhase phase, int column, int row,
                std::span<std::uint8_t> dots) {
  assert(dots.size() >= static_cast<std::size_t>(kDisplayDots));
  const Cell& cell = screen.At(column, row);
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  const bool hidden = (cell.attr & 0x80) && !phase.characters_on;
  // A blinked-off character is painted in its background colour, so the cell keeps its fill.
  const std::uint8_t foreground = hidden ? background : cell.attr & 0x0F;
  const bool ninth_repeats_eighth = LineDrawingCode(cell.ch);
  const bool cursor_here =
      phase.cursor_on && screen.Column() == column && screen.Row() == row;
  const Glyph& glyph = font.GlyphOf(cell.ch);

  std::uint8_t* out = dots.data() + (row - 1) * kCellHeight * kDisplayWidth + (column - 1) * kCellWidth;
  for (int y = 0; y < kCellHeight; ++y, out += kDisplayWidth) {
    if (cursor_here && y >= kCursorFirstRow && y <= kCursorLastRow) {
      // Uses the attribute's own foreground, not the variable above, so the cursor stays visible
      // over a character that is blinked off.
      for (int x = 0; x < kCellWidth; ++x) out[x] = cell.attr & 0x0F;
      continue;
    }
    const std::uint8_t bits = glyph.rows[y];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
    out[8] = (ninth_repeats_eighth && (bits & 0x01)) ? foreground : background;
  }
}

void RenderScreen(const TextScreen& screen, const Font& font, BlinkPhase phase,
                  std::span<std::uint8_t> dots) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column)
      RenderCell(screen, font, phase, column, row, dots);
}

std::vector<std::uint8_t> RenderRgb(const TextScreen& screen, const Font& font, BlinkPhase phase) {
  std::vector<std::uint8_t> dots(kDisplayDots);
  RenderScreen(screen, font, phase, dots);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(dots.size() * 3);
  for (std::uint8_t colour : dots) {
    const Rgb& c = kTextColours[colour];
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  }
  return rgb;
}

// Records that the display already shows black, so the next Changes reports only the cells that
// differ from a plain space. This holds only if the font's space has no dots; otherwise everything
// counts as unknown.
void ShownScreen::AssumeBlank(const Font& font) {
  const Glyph& space = font.GlyphOf(' ');
  if (std::any_of(space.rows.begin(), space.rows.end(), [](std::uint8_t bits) { return bits != 0; })) {
    Invalidate();
    return;
  }
  // A space in the start-up attribute (light grey on black) is all black dots; column 0
  // stands for a cursor that is nowhere, so the next look is never taken for this one.
  looks_.fill(Look{' ', 0x07, false, false});
  valid_ = true;
  font_generation_ = font.Generation();
  column_ = row_ = 0;
  phase_ = {};
  any_blinks_ = false;
}

// A cheap test that spares the walk over all cells. It may say true when nothing visible differs;
// Changes then finds no cell to report.
bool ShownScreen::MayHaveChanged(const TextScreen& screen, const Font& font, BlinkPhase phase) const {
  if (!valid_ || screen.Generation() != screen_generation_ || font.Generation() != font_generation_ ||
      screen.Column() != column_ || screen.Row() != row_)
    return true;
  if (any_blinks_ && phase.characters_on != phase_.characters_on) return true;
  // The position is known to be unchanged here, so column_ and row_ are also the current cursor
  // cell. A cursor toggle matters only if the underline can be seen there.
  return phase.cursor_on != phase_.cursor_on &&
         (UnderlineShows(screen, font, phase, column_, row_) || UnderlineShows(screen, font, phase_, column_, row_));
}

// Tells whether the passing of time alone can alter the picture. any_blinks_ dates from the last
// full look at the cells, while the cursor is read from the screen as it is now. Both character
// phases are tried because a blinking solid block hides the cursor only while it is on.
bool ShownScreen::BlinkShows(const TextScreen& screen, const Font& font) const {
  return any_blinks_ || UnderlineShows(screen, font, {true, true}, screen.Column(), screen.Row()) ||
         UnderlineShows(screen, font, {true, false}, screen.Column(), screen.Row());
}

// Stores the new looks as already shown, so the caller has to paint what is returned or call
// Invalidate. The span points into rects_ and the next call overwrites it. changed_ keeps the
// exact cells for Update.
std::span<const CellRect> ShownScreen::Changes(const TextScreen& screen, const Font& font, BlinkPhase phase) {
  rects_.clear();
  changed_.fill(false);
  if (!MayHaveChanged(screen, font, phase)) return rects_;
  // A look holds the character code, not its shape, so after a font change equal looks prove
  // nothing.
  const bool all = !valid_ || font.Generation() != font_generation_;
  bool any_changed = false, any_blinks = false;
  for (int row = 1, i = 0; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column, ++i) {
      const Cell& cell = screen.At(column, row);
      const bool cursor_here = phase.cursor_on && column == screen.Column() && row == screen.Row();
      const Look look{cell.ch, cell.attr, cursor_here && UnderlineShows(screen, font, phase, column, row),
                      (cell.attr & 0x80) && !phase.characters_on};
      // Must come before the continue below, as unchanged cells that blink count too.
      any_blinks = any_blinks || (cell.attr & 0x80);
      if (!all && look == looks_[i]) continue;
      looks_[i] = look;
      changed_[i] = any_changed = true;
    }
  // Stored even if no cell differed, so that the next MayHaveChanged can answer from the
  // generations.
  valid_ = true;
  screen_generation_ = screen.Generation();
  font_generation_ = font.Generation();
  column_ = screen.Column();
  row_ = screen.Row();
  phase_ = phase;
  any_blinks_ = any_blinks;
  if (any_changed) CoverChanges(changed_);
  return rects_;
}

// Expects dots to hold the picture from the previous call, since cells inside a rectangle that did
// not change are left as they are.
std::span<const CellRect> ShownScreen::Update(const TextScreen& screen, const Font& font, BlinkPhase phase,
                                              std::span<std::uint8_t> dots) {
  Changes(screen, font, phase);
  for (int row = 1, i = 0; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column, ++i)
      if (changed_[i]) RenderCell(screen, font, phase, column, row, dots);
  return rects_;
}

// Tries ever coarser covers until no more than kMaxRects remain: separate runs, then one run a
// row, then a single box round them all. A coarser cover only adds unchanged cells; it never
// misses a changed one.
void ShownScreen::CoverChanges(const std::array<bool, kCells>& changed) {
  constexpr int kColumns = TextScreen::kColumns, kRows = TextScreen::kRows;
  // Runs of changed cells a row, joined across gaps this short (one rectangle costs more
  // than a few cells sent again), then rows with the same run stacked into one rectangle.
  constexpr int kJoinGap = 3;
  const auto cover = [&](bool one_run_a_row) {
    rects_.clear();
    for (int row = 1; row <= kRows; ++row) {
      const bool* cells = changed.data() + (row - 1) * kColumns;
      const std::size_t row_first = rects_.size();
      for (int column = 0; column < kColumns;) {
        if (!cells[column]) {
          ++column;
          continue;
        }
        int last = column;
        // Changed cells at columns 5 and 9 have three unchanged ones between them and join; 5 and
        // 10 do not.
        for (int next = column + 1; next < kColumns && (one_run_a_row || next - last <= kJoinGap + 1); ++next)
          if (cells[next]) last = next;
        const CellRect run{column + 1, row, last - column + 1, 1};
        bool stacked = false;
        // Looks only at rectangles from earlier rows, and only one that ends right above this row
        // with the same columns can grow.
        for (std::size_t k = 0; k < row_first && !stacked; ++k) {
          CellRect& above = rects_[k];
          if (above.column == run.column && above.columns == run.columns && above.row + above.rows == row) {
            ++above.rows;
            stacked = true;
          }
        }
        if (!stacked) rects_.push_back(run);
        column = last + 1;
      }
    }
  };
  cover(false);
  if (rects_.size() > static_cast<std::size_t>(kMaxRects)) cover(true);
  if (rects_.size() > static_cast<std::size_t>(kMaxRects)) {
    CellRect box = rects_.front();
    // right and bottom lie one past the last cell.
    int right = box.column + box.columns, bottom = box.row + box.rows;
    for (const CellRect& r : rects_) {
      box.column = std::min(box.column, r.column);
      box.row = std::min(box.row, r.row);
      right = std::max(right, r.column + r.columns);
      bottom = std::max(bottom, r.row + r.rows);
    }
    rects_.assign(1, {box.column, box.row, right - box.column, bottom - box.row});
  }
}

}  // namespace pc

namespace pc {

// An area smaller than the display in either direction gets the picture at its own size, cut off
// at the edges by Draw. Either way width and height are never below the display's, which Taps
// needs.
PictureScaler::PictureScaler(int area_width, int area_height, Format format)
    : area_width_(std::max(area_width, 0)), area_height_(std::max(area_height, 0)), format_(format) {
  int width = kDisplayWidth, height = kDisplayHeight;
  if (area_width_ >= kDisplayWidth && area_height_ >= kDisplayHeight) {
    // The widest picture of the display's shape that fits; its height from its width.
    width = std::min(area_width_, area_height_ * kDisplayWidth / kDisplayHeight);
    height = std::min(area_height_, width * kDisplayHeight / kDisplayWidth);
  }
  picture_ = {std::max(0, (area_width_ - width) / 2), std::max(0, (area_height_ - height) / 2), width,
              height};
  rows_ = Taps(height, kDisplayHeight);
  for (int i = 0; i < 16; ++i) packed_[i] = Pack(kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);

  // The colours of two dots mixed by a share, worked out once for every share a column has.
  std::array<int, 257> mixes_of_share;
  // Shares run from 0 to 256, hence 257 entries; -1 marks a share that has no table yet.
  mixes_of_share.fill(-1);
  for (const Tap& tap : Taps(width, kDisplayWidth)) {
    int& at = mixes_of_share[static_cast<std::size_t>(tap.share)];
    if (at < 0) {
      at = static_cast<int>(mixes_.size());
      // A table has an entry for each pair of colours, the left dot in the high four bits and the
      // right dot in the low four. WideRow builds its index the same way.
      for (int pair = 0; pair < 256; ++pair)
        mixes_.push_back(Mix(packed_[static_cast<std::size_t>(pair >> 4)],
                             packed_[static_cast<std::size_t>(pair & 15)], tap.share));
    }
    // A pixel within one dot names that dot twice, so the last column never reads beyond the row.
    columns_.push_back({tap.dot, tap.share == 256 ? tap.dot : tap.dot + 1, at});
  }
  for (auto& wide : wide_) wide.resize(static_cast<std::size_t>(width));
}

// Adding 128 rounds to nearest: 255 and 0 at share 128 give (32640 + 128) >> 8 = 128. At share 256
// the result is exactly a.
std::uint32_t PictureScaler::Mix(std::uint32_t a, std::uint32_t b, int share) {
  // Each 8-bit channel of the packed words: a * share + b * (256 - share), over 256.
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |=
        ((ca * static_cast<std::uint32_t>(share) + cb * static_cast<std::uint32_t>(256 - share) + 128) >> 8)
        << shift;
  }
  return out;
}

// share is the part of the pixel, out of 256, that lies in dot; the rest lies in dot + 1. With 3
// pixels for 2 dots, pixel 0 is all dot 0, pixel 1 has share 128 of dot 0, and pixel 2 is all dot
// 1.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int pixels, int dots) {
  // Pixel p covers [p * dots, (p + 1) * dots) in units of which a dot has `pixels`; with
  // pixels >= dots it meets one dot or two.
  std::vector<Tap> taps(static_cast<std::size_t>(pixels));
  for (int p = 0; p < pixels; ++p) {
    const std::int64_t start = std::int64_t{p} * dots, end = start + dots;
    const int dot = static_cast<int>(start / pixels);
    const std::int64_t dot_end = std::int64_t{dot + 1} * pixels;
    const int share = end <= dot_end ? 256 : static_cast<int>(((dot_end - start) * 256 + dots / 2) / dots);
    taps[static_cast<std::size_t>(p)] = {dot, std::clamp(share, 0, 256)};
  }
  return taps;
}

// Rounds the start down and the end up, so pixels that a dot only partly colours are included.
// With 3 pixels for 2 dots, dot 0 gives pixels 0 and 1, and dot 1 gives pixels 1 and 2. The result
// is clipped to the area and may be empty.
PixelRect PictureScaler::PixelsOf(int dot_x, int dot_y, int dot_width, int dot_height) const {
  // The pixels whose span meets [first, first + count) of the dots, along one axis.
  const auto span = [](int first, int count, int pixels, int dots, int offset, int limit) {
    const std::int64_t begin = std::int64_t{first} * pixels / dots;
    const std::int64_t end = (std::int64_t{first + count} * pixels + dots - 1) / dots;
    const int from = static_cast<int>(std::clamp<std::int64_t>(begin + offset, 0, limit));
    const int to = static_cast<int>(std::clamp<std::int64_t>(end + offset, 0, limit));
    return std::pair{from, to - from};
  };
  const auto [x, width] = span(dot_x, dot_width, picture_.width, kDisplayWidth, picture_.x, area_width_);
  const auto [y, height] = span(dot_y, dot_height, picture_.height, kDisplayHeight, picture_.y, area_height_);
  return {x, y, width, height};
}

// Returns the start of a full-width row of which only columns first to last - 1 are filled. A row
// found in the cache is not checked against dots or the column range, so both must stay the same
// until Draw resets wide_row_.
const std::uint32_t* PictureScaler::WideRow(std::span<const std::uint8_t> dots, int dot_row, int first,
                                            int last) const {
  for (int i = 0; i < 2; ++i)
    if (wide_row_[i] == dot_row) {
      // Marking the other slot as older keeps the row just returned in place through the next
      // miss; Draw still holds its upper row when it asks for the lower.
      wide_older_ = 1 - i;
      return wide_[i].data();
    }
  // The row used less recently makes room.
  const int slot = wide_older_;
  wide_older_ = 1 - slot;
  wide_row_[slot] = dot_row;
  std::uint32_t* out = wide_[static_cast<std::size_t>(slot)].data();
  const std::uint8_t* row = dots.data() + static_cast<std::ptrdiff_t>(dot_row) * kDisplayWidth;
  const Column* column = columns_.data();
  const std::uint32_t* mixes = mixes_.data();
  // Dots must be below 16: left colour 1 and right colour 7 give entry 1 << 4 | 7 = 23 of the
  // column's table.
  for (int c = first; c < last; ++c)
    out[c] = mixes[column[c].mixes + (row[column[c].dot] << 4 | row[column[c].next])];
  return out;
}

namespace {

// out = a * share + b * (256 - share), over 256, for each 8-bit channel of count words;
// share below 256. Sixteen channels at a time in 16-bit lanes (the sum stays below 65536).
void MixRows(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int count) {
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  using Lanes = std::uint16_t __attribute__((vector_size(32)));
  const Lanes upper = Lanes{} + static_cast<std::uint16_t>(share);
  const Lanes lower = Lanes{} + static_cast<std::uint16_t>(256 - share);
  const Lanes half = Lanes{} + std::uint16_t{128};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Bytes va, vb;
    // memcpy lets the rows start at any word, without the 16-byte alignment of the vector type.
    std::memcpy(&va, a + i, sizeof va);
    std::memcpy(&vb, b + i, sizeof vb);
    const Lanes sum =
        __builtin_convertvector(va, Lanes) * upper + __builtin_convertvector(vb, Lanes) * lower + half;
    const Bytes mixed = __builtin_convertvector(sum >> 8, Bytes);
    std::memcpy(out + i, &mixed, sizeof mixed);
  }
  const auto* ca = reinterpret_cast<const std::uint8_t*>(a);
  const auto* cb = reinterpret_cast<const std::uint8_t*>(b);
  auto* co = reinterpret_cast<std::uint8_t*>(out);
  // The last one to three words go byte by byte with the same rounding, so a pixel's colour does
  // not depend on where the drawn span ends.
  for (int k = i * 4; k < count * 4; ++k)
    co[k] = static_cast<std::uint8_t>((ca[k] * share + cb[k] * (256 - share) + 128) >> 8);
}

}  // namespace

// area points at the start of the area's row first_row, and stride counts words. Although const,
// it rewrites the cached wide rows, so two calls on one object must not overlap.
void PictureScaler::Draw(std::span<const std::uint8_t> dots, PixelRect pixels, std::uint32_t* area,
                         int stride, int first_row) const {
  assert(dots.size() >= static_cast<std::size_t>(kDisplayDots));
  // Only the part inside both the picture and the area.
  const int left = std::max({pixels.x, picture_.x, 0});
  const int top = std::max({pixels.y, picture_.y, 0});
  const int right = std::min({pixels.x + pixels.width, picture_.x + picture_.width, area_width_});
  const int bottom = std::min({pixels.y + pixels.height, picture_.y + picture_.height, area_height_});
  if (left >= right || top >= bottom) return;
  // Each dot row is blown up to the pixels' width once; a pixel row is such a row, or two
  // neighbours mixed by its share of the upper one.
  const int first = left - picture_.x, last = right - picture_.x, width = right - left;
  // Rows left from an earlier call may come from other dots or other columns.
  wide_row_[0] = wide_row_[1] = -1;
  for (int py = top; py < bottom; ++py) {
    const Tap row = rows_[static_cast<std::size_t>(py - picture_.y)];
    std::uint32_t* out = area + static_cast<std::ptrdiff_t>(py - first_row) * stride + left;
    const std::uint32_t* upper = WideRow(dots, row.dot, first, last) + first;
    // Besides saving the mix, this keeps the last pixel row from asking for a dot row below the
    // display.
    if (row.share == 256) {
      std::memcpy(out, upper, static_cast<std::size_t>(width) * sizeof *out);
      continue;
    }
    const std::uint32_t* lower = WideRow(dots, row.dot + 1, first, last) + first;
    MixRows(upper, lower, row.share, out, width);
  }
}

// Blackens the whole area first, which leaves the borders black round the picture; stride must be
// at least the area's width.
void PictureScaler::DrawArea(std::span<const std::uint8_t> dots, std::uint32_t* area, int stride) const {
  const std::uint32_t black = Pack(0, 0, 0);
  for (int y = 0; y < area_height_; ++y)
    std::fill(area + static_cast<std::ptrdiff_t>(y) * stride, area + static_cast<std::ptrdiff_t>(y) * stride + area_width_,
              black);
  Draw(dots, picture_, area, stride);
}

}  // namespace pc
