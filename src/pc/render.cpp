#include "pc/render.h"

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

}  // namespace pc
