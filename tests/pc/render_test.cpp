#include "pc/render.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct Frame {
  pc::TextScreen screen;
  pc::Font font;
  std::vector<std::uint8_t> dots = std::vector<std::uint8_t>(pc::kDisplayDots, 0xFF);

  void Render(pc::BlinkPhase phase = {}) { pc::RenderScreen(screen, font, phase, dots); }
  // Dot (x, y) of the cell at (column, row), counted from 1 and 0.
  int Dot(int column, int row, int x, int y) const {
    return dots[((row - 1) * pc::kCellHeight + y) * pc::kDisplayWidth + (column - 1) * pc::kCellWidth + x];
  }
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    screen.GoTo(column, row);
    screen.SetAttribute(attr);
    screen.Put(ch);
  }
  // Makes code's glyph a solid block, so that every dot shows the foreground.
  void SolidGlyph(std::uint8_t code) {
    pc::Glyph solid;
    solid.rows.fill(0xFF);
    const char16_t unicode = u'#';
    font.Load(code, std::span(&solid, 1), std::span(&unicode, 1));
  }
};

TEST(Render, NinthDotRepeatsTheEighthOnlyForLineDrawingCodes) {
  struct Case {
    std::uint8_t code;
    bool ninth_is_foreground;
  };
  const Case cases[] = {{0xBF, false}, {0xC0, true}, {0xC4, true}, {0xDF, true}, {0xE0, false}, {'A', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << std::hex << int(c.code));
    Frame frame;
    frame.SolidGlyph(c.code);
    frame.Put(10, 5, c.code, 0x1E);
    frame.screen.GoTo(1, 1);
    frame.Render();
    for (int y = 0; y < pc::kCellHeight; ++y) {
      EXPECT_EQ(frame.Dot(10, 5, 7, y), 14);
      EXPECT_EQ(frame.Dot(10, 5, 8, y), c.ninth_is_foreground ? 14 : 1) << "dot row " << y;
    }
  }
}

TEST(Render, DrawsTheRomGlyphDotsInTheAttributeColours) {
  Frame frame;
  frame.Put(3, 2, 'H', 0x4A);  // light green on red
  frame.screen.GoTo(1, 1);
  frame.Render();
  const pc::Glyph& glyph = frame.font.GlyphOf('H');
  for (int y = 0; y < pc::kCellHeight; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(frame.Dot(3, 2, x, y), (glyph.rows[y] & (0x80 >> x)) ? 10 : 4) << x << "," << y;
  // A cell never written: blank, light grey on black.
  EXPECT_EQ(frame.Dot(40, 20, 4, 8), 0);
}

TEST(Render, BitSevenBlinksTheForegroundOverOneOfEightBackgrounds) {
  struct Case {
    std::uint8_t attr;
    bool characters_on;
    int foreground, background;
  };
  const Case cases[] = {
      {0x9E, true, 14, 1}, {0x9E, false, 1, 1}, {0xF0, true, 0, 7}, {0x7F, false, 15, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.attr) << " shown "
                                    << c.characters_on);
    Frame frame;
    frame.SolidGlyph(0x01);
    frame.Put(1, 1, 0x01, c.attr);
    frame.Put(2, 1, ' ', c.attr);
    frame.screen.GoTo(80, 25);
    frame.Render({true, c.characters_on});
    EXPECT_EQ(frame.Dot(1, 1, 3, 3), c.foreground);
    EXPECT_EQ(frame.Dot(2, 1, 3, 3), c.background);
    EXPECT_EQ(pc::AnyCellBlinks(frame.screen), (c.attr & 0x80) != 0);
  }
}

TEST(Render, CursorIsAnUnderlineInTheCellForegroundWhenOn) {
  for (const bool on : {true, false}) {
    Frame frame;
    frame.Put(5, 3, ' ', 0x2C);
    frame.screen.GoTo(5, 3);
    frame.Render({on, true});
    for (int y = 0; y < pc::kCellHeight; ++y)
      for (int x = 0; x < pc::kCellWidth; ++x) {
        const bool underline = on && y >= pc::kCursorFirstRow && y <= pc::kCursorLastRow;
        ASSERT_EQ(frame.Dot(5, 3, x, y), underline ? 12 : 2) << x << "," << y << " on " << on;
      }
    EXPECT_EQ(frame.Dot(6, 3, 0, 13), 0) << "the next cell has no cursor";
  }
}

TEST(Render, BlinkClocksFollowTheSeventyHertzFrameCounter) {
  struct Case {
    std::uint64_t ms;
    bool cursor_on, characters_on;
    std::uint64_t next_change_ms;
  };
  const Case cases[] = {
      {0, true, true, 115},      {114, true, true, 115},    {115, false, true, 229},
      {228, false, true, 229},   {229, true, false, 343},   {343, false, false, 458},
      {458, true, true, 572},    {100000, false, false, 100115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms");
    EXPECT_EQ(pc::BlinkPhaseAt(c.ms), (pc::BlinkPhase{c.cursor_on, c.characters_on}));
    EXPECT_EQ(pc::NextBlinkChangeMs(c.ms), c.next_change_ms);
  }
}

TEST(Render, RgbUsesTheStandardTextPalette) {
  Frame frame;
  frame.SolidGlyph(0x02);
  frame.Put(80, 25, 0x02, 0x0D);  // light magenta; the last cell, the screen scrolls
  frame.Put(1, 1, 0x02, 0x06);     // brown
  frame.screen.GoTo(40, 12);
  const std::vector<std::uint8_t> rgb = pc::RenderRgb(frame.screen, frame.font, {});
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(pc::kDisplayDots) * 3);
  EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<int, 3>{0xAA, 0x55, 0x00}));
  const std::size_t last_of_row_24 = (24 * pc::kCellHeight - 1) * pc::kDisplayWidth + pc::kDisplayWidth - 2;
  EXPECT_EQ((std::array<int, 3>{rgb[last_of_row_24 * 3], rgb[last_of_row_24 * 3 + 1], rgb[last_of_row_24 * 3 + 2]}),
            (std::array<int, 3>{0xFF, 0x55, 0xFF}));
  EXPECT_FALSE(pc::AnyCellBlinks(frame.screen));
}

}  // namespace
