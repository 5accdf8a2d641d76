#include "pc/render.h"

#include <algorithm>
#include <cassert>

namespace pc {
namespace {

constexpr std::uint64_t kFramesPerSecond = 70;
constexpr std::uint64_t kCursorHalfPeriodFrames = 8;
constexpr std::uint64_t kCharacterHalfPeriodFrames = 16;

std::uint64_t FrameAt(std::uint64_t ms) { return ms * kFramesPerSecond / 1000; }

bool LineDrawingCode(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

}  // namespace

const std::array<Rgb, 16> kTextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

BlinkPhase BlinkPhaseAt(std::uint64_t ms) {
  const std::uint64_t frame = FrameAt(ms);
  return {frame / kCursorHalfPeriodFrames % 2 == 0, frame / kCharacterHalfPeriodFrames % 2 == 0};
}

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

void RenderCell(const TextScreen& screen, const Font& font, BlinkPhase phase, int column, int row,
                std::span<std::uint8_t> dots) {
  assert(dots.size() >= static_cast<std::size_t>(kDisplayDots));
  const Cell& cell = screen.At(column, row);
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  const bool hidden = (cell.attr & 0x80) && !phase.characters_on;
  const std::uint8_t foreground = hidden ? background : cell.attr & 0x0F;
  const bool ninth_repeats_eighth = LineDrawingCode(cell.ch);
  const bool cursor_here =
      phase.cursor_on && screen.Column() == column && screen.Row() == row;
  const Glyph& glyph = font.GlyphOf(cell.ch);

  std::uint8_t* out = dots.data() + (row - 1) * kCellHeight * kDisplayWidth + (column - 1) * kCellWidth;
  for (int y = 0; y < kCellHeight; ++y, out += kDisplayWidth) {
    if (cursor_here && y >= kCursorFirstRow && y <= kCursorLastRow) {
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

bool ShownScreen::MayHaveChanged(const TextScreen& screen, const Font& font, BlinkPhase phase) const {
  return !valid_ || screen.Generation() != screen_generation_ || font.Generation() != font_generation_ ||
         screen.Column() != column_ || screen.Row() != row_ || phase.cursor_on != phase_.cursor_on ||
         (any_blinks_ && phase.characters_on != phase_.characters_on);
}

std::span<const CellRect> ShownScreen::Update(const TextScreen& screen, const Font& font, BlinkPhase phase,
                                              std::span<std::uint8_t> dots) {
  rects_.clear();
  if (!MayHaveChanged(screen, font, phase)) return rects_;
  const bool all = !valid_ || font.Generation() != font_generation_;
  std::array<bool, kCells> changed{};
  bool any_changed = false, any_blinks = false;
  for (int row = 1, i = 0; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column, ++i) {
      const Cell& cell = screen.At(column, row);
      const Look look{cell.ch, cell.attr,
                      phase.cursor_on && column == screen.Column() && row == screen.Row(),
                      (cell.attr & 0x80) && !phase.characters_on};
      any_blinks = any_blinks || (cell.attr & 0x80);
      if (!all && look == looks_[i]) continue;
      looks_[i] = look;
      changed[i] = any_changed = true;
      RenderCell(screen, font, phase, column, row, dots);
    }
  valid_ = true;
  screen_generation_ = screen.Generation();
  font_generation_ = font.Generation();
  column_ = screen.Column();
  row_ = screen.Row();
  phase_ = phase;
  any_blinks_ = any_blinks;
  if (any_changed) CoverChanges(changed);
  return rects_;
}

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
        for (int next = column + 1; next < kColumns && (one_run_a_row || next - last <= kJoinGap + 1); ++next)
          if (cells[next]) last = next;
        const CellRect run{column + 1, row, last - column + 1, 1};
        bool stacked = false;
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
