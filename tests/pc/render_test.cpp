/*
 * Checks the way from a text screen to pixels in three stages: RenderScreen turns cells into
 * colour-index dots, ShownScreen updates those dots in place and reports the cells it redrew, and
 * PictureScaler turns dots into packed pixels for an area of a given size. Frame holds the screen,
 * font and dots that the tests share. The shortcuts are held against the long way round: partial
 * updates against a full rendering, partial drawing against a whole one, and the scaler's
 * arithmetic against slow versions written out here.
 */
#include "pc/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace {

struct Frame {
  pc::TextScreen screen;
  pc::Font font;
  // 0xFF is not one of the colour indices 0 to 15, so a dot that was never drawn stands out.
  std::vector<std::uint8_t> dots = std::vector<std::uint8_t>(pc::kDisplayDots, 0xFF);

  void Render(pc::BlinkPhase phase = {}) { pc::RenderScreen(screen, font, phase, dots); }
  // Dot (x, y) of the cell at (column, row), counted from 1 and 0.
  int Dot(int column, int row, int x, int y) const {
    // For example, dot (7, 0) of the cell at (10, 5) is (4 * 16 + 0) * 720 + 9 * 9 + 7 = 46168. A
    // cell is nine dots wide, so x runs from 0 to 8.
    return dots[((row - 1) * pc::kCellHeight + y) * pc::kDisplayWidth + (column - 1) * pc::kCellWidth + x];
  }
  // The cursor ends up past the written cell, and a write at 80,25 scrolls the screen. Tests that
  // care where the cursor is therefore call GoTo after their last Put.
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    screen.GoTo(column, row);
    screen.SetAttribute(attr);
    screen.Put(ch);
  }
  // Makes code's glyph a solid block, so that every dot shows the foreground.
  void SolidGlyph(std::uint8_t code) {
    pc::Glyph solid;
    // A glyph row has only eight bits; what the ninth dot shows depends on the character code, not
    // on the glyph.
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
  // The codes sit on both sides of each end of the range 0xC0 to 0xDF, with 'A' as an ordinary
  // character. Attribute 0x1E below means foreground 14 on background 1, so the ninth dot is
  // either 14 or 1.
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
  // The highest bit of a glyph row is the leftmost dot, hence 0x80 >> x. Attribute 0x4A splits
  // into foreground 10 and background 4.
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
  // 0x9E has bit 7 set, foreground 14 and background 1 (bits 4 to 6); in the hidden phase the
  // foreground dots take the background's 1. 0x7F has bit 7 clear, so it keeps its 15 even when
  // blinking characters are hidden.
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
    // The cursor is on in this rendering, so it is parked in the far corner, away from the two
    // cells examined.
    frame.screen.GoTo(80, 25);
    frame.Render({true, c.characters_on});
    EXPECT_EQ(frame.Dot(1, 1, 3, 3), c.foreground);
    EXPECT_EQ(frame.Dot(2, 1, 3, 3), c.background);
    // The other cells keep the default attribute, which does not blink, so the answer depends on
    // c.attr alone.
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
        // The underline runs across all nine dots of the cell. It takes the foreground of 0x2C,
        // which is 12, although the space itself shows only background 2.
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
  // The cursor flips every 8 frames and the characters every 16, at 70 frames a second. Eight
  // frames last 114.29 ms, so the first flip shows at 115. At 100000 ms, frame 7000 is 875 cursor
  // periods in: an odd number, so the cursor is off, and 437 character periods, also odd. The next
  // flip, at frame 7008, falls at 100114.3 ms and rounds up to 100115.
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
  // Written after the scroll caused by the Put at 80,25; put down before it, this character would
  // have left the screen at the top.
  frame.Put(1, 1, 0x02, 0x06);     // brown
  frame.screen.GoTo(40, 12);
  const std::vector<std::uint8_t> rgb = pc::RenderRgb(frame.screen, frame.font, {});
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(pc::kDisplayDots) * 3);
  EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<int, 3>{0xAA, 0x55, 0x00}));
  // The scroll moved the magenta character up to row 24. The index takes that row's bottom line of
  // dots, 383, and the last dot but one, 718, because the ninth dot of code 0x02 shows the
  // background.
  const std::size_t last_of_row_24 = (24 * pc::kCellHeight - 1) * pc::kDisplayWidth + pc::kDisplayWidth - 2;
  EXPECT_EQ((std::array<int, 3>{rgb[last_of_row_24 * 3], rgb[last_of_row_24 * 3 + 1], rgb[last_of_row_24 * 3 + 2]}),
            (std::array<int, 3>{0xFF, 0x55, 0xFF}));
  EXPECT_FALSE(pc::AnyCellBlinks(frame.screen));
}

}  // namespace

namespace {

// Every cell whose dots differ between two pictures lies in one of the rectangles.
::testing::AssertionResult CoveredBy(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                     std::span<const pc::CellRect> rects) {
  // Works in one direction only: a changed cell outside the rectangles fails, while a rectangle
  // over unchanged cells is accepted.
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      bool differs = false;
      for (int y = 0; y < pc::kCellHeight && !differs; ++y)
        for (int x = 0; x < pc::kCellWidth && !differs; ++x) {
          const std::size_t at = ((row - 1) * pc::kCellHeight + y) * pc::kDisplayWidth + (column - 1) * pc::kCellWidth + x;
          differs = before[at] != after[at];
        }
      if (!differs) continue;
      const bool covered = std::any_of(rects.begin(), rects.end(), [&](const pc::CellRect& r) {
        // Columns and rows count from 1, and the far edges are exclusive: {10, 5, 2, 1} covers
        // columns 10 and 11 of row 5.
        return column >= r.column && column < r.column + r.columns && row >= r.row && row < r.row + r.rows;
      });
      if (!covered) return ::testing::AssertionFailure() << "cell " << column << "," << row << " changed unreported";
    }
  return ::testing::AssertionSuccess();
}

// The shown screen against a full rendering, through a run of changes of every kind: after
// each update its dots are the full picture's, and its rectangles cover every changed cell.
TEST(ShownScreen, DrawsOnlyWhatChangedAndEndsWithTheFullPicture) {
  Frame frame;
  frame.SolidGlyph(0x01);
  pc::ShownScreen shown;
  // Starts with the same 0xFF as frame.dots, so every cell counts as changed at the first update
  // and has to be reported.
  std::vector<std::uint8_t> previous(pc::kDisplayDots, 0xFF);
  std::uint32_t random = 12345;
  const auto next = [&](std::uint32_t n) {
    // A fixed seed makes a failing step come back on the next run. The result is taken from the
    // upper half because the low bits of such a generator repeat after short periods.
    random = random * 1103515245 + 12345;
    return (random >> 16) % n;
  };
  pc::BlinkPhase phase;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    switch (next(8)) {
      case 0: case 1: case 2:  // a character, sometimes a blinking one
      {
        // Blinking, plain, foreground as background, full blocks that hide the underline.
        constexpr std::uint8_t kAttributes[] = {0x9E, 0x1F, 0x11, 0x02};
        frame.Put(1 + next(80), 1 + next(25), static_cast<std::uint8_t>(next(4) == 0 ? 0xDB : 'A' + next(26)),
                  kAttributes[next(4)]);
      }
        break;
      case 3: frame.screen.GoTo(1 + next(80), 1 + next(25)); break;
      case 4: phase.cursor_on = !phase.cursor_on; break;
      case 5: phase.characters_on = !phase.characters_on; break;
      // A new glyph changes cells that already show that letter although the screen's contents
      // stay the same, so the update has to notice the font too. It comes up in about one step of
      // 64.
      case 6: if (next(8) == 0) frame.SolidGlyph(static_cast<std::uint8_t>('A' + next(26))); break;
      case 7: if (next(10) == 0) { frame.screen.GoTo(1, 25); frame.screen.Put(10); } break;  // scrolls
    }
    // Update builds on the dots of the step before, so nothing else may write to frame.dots in
    // this loop. The full rendering goes to a buffer of its own for that reason.
    const std::span<const pc::CellRect> rects = shown.Update(frame.screen, frame.font, phase, frame.dots);
    EXPECT_LE(rects.size(), static_cast<std::size_t>(pc::ShownScreen::kMaxRects));
    std::vector<std::uint8_t> full(pc::kDisplayDots);
    pc::RenderScreen(frame.screen, frame.font, phase, full);
    // Stops the test at the first difference, since the later steps would only build on wrong
    // dots.
    ASSERT_EQ(frame.dots, full);
    ASSERT_TRUE(CoveredBy(previous, full, rects));
    // Asking again with the same screen, font and phase must find nothing left to draw.
    EXPECT_FALSE(shown.MayHaveChanged(frame.screen, frame.font, phase));
    previous = full;
  }
}

// The underline over dots of its own colour changes nothing: such a cursor needs no blink.
TEST(ShownScreen, ACursorOverDotsOfItsOwnColourNeedsNoBlink) {
  struct Case {
    std::uint8_t ch, attr;
    bool blink_shows;     // either blink changes the picture
    bool cursor_changes;  // the cursor's blink alone, the characters shown
  };
  // Whether the blink can be seen depends on the dots under the underline. 0x82 is foreground 2 on
  // black with the blink bit: while the block is shown, the underline in colour 2 vanishes in it,
  // and while it is hidden, the underline stands out on black.
  const Case cases[] = {
      {0xDB, 0x02, false, false},  // a full block in the underline's colour
      {' ', 0x22, false, false},   // foreground as background
      {' ', 0x07, true, true},
      {'A', 0x02, true, true},
      {0xDB, 0x82, true, false},   // a blinking block: the underline shows only while it is hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.ch) << " in " << int(c.attr));
    Frame frame;
    frame.Put(5, 5, c.ch, c.attr);
    frame.screen.GoTo(5, 5);
    pc::ShownScreen shown;
    // Begins with the cursor and the characters both on, so that the {false, true} below differs
    // in the cursor alone.
    shown.Update(frame.screen, frame.font, {true, true}, frame.dots);
    EXPECT_EQ(shown.BlinkShows(frame.screen, frame.font), c.blink_shows);
    // Has to be asked before the next Update, which takes over the new phase and leaves nothing
    // pending.
    EXPECT_EQ(shown.MayHaveChanged(frame.screen, frame.font, {false, true}), c.cursor_changes);
    EXPECT_EQ(shown.Update(frame.screen, frame.font, {false, true}, frame.dots).empty(), !c.cursor_changes);
    std::vector<std::uint8_t> full(pc::kDisplayDots);
    pc::RenderScreen(frame.screen, frame.font, {false, true}, full);
    EXPECT_TRUE(frame.dots == full);
  }
}

// A display that starts out black gets only the cells that show anything else, and its
// dots are then the full picture's; a font whose space is not blank has every cell drawn.
TEST(ShownScreen, ADisplayAssumedBlackGetsOnlyTheCellsThatShowSomething) {
  for (const bool solid_space : {false, true}) {
    SCOPED_TRACE(solid_space ? "a solid space" : "the ROM's space");
    Frame frame;
    // Makes the buffer match what AssumeBlank is told. The cells that Update skips keep these
    // zeros, and the comparison with the full picture relies on them.
    frame.dots.assign(pc::kDisplayDots, 0);
    if (solid_space) frame.SolidGlyph(' ');
    pc::ShownScreen shown;
    // Comes after the solid space is loaded, so that the font given here is the one Update draws
    // with. With that font even untouched cells show their foreground, so black is wrong for all
    // of them.
    shown.AssumeBlank(frame.font);
    frame.Put(3, 2, 'A', 0x07);
    frame.Put(10, 20, ' ', 0x10);  // a blue background
    frame.screen.GoTo(70, 5);      // the cursor's underline under a space
    const std::span<const pc::CellRect> rects = shown.Update(frame.screen, frame.font, {}, frame.dots);
    const std::vector<pc::CellRect> drawn(rects.begin(), rects.end());
    if (solid_space)
      EXPECT_EQ(drawn, (std::vector<pc::CellRect>{{1, 1, 80, 25}}));
    else
      EXPECT_EQ(drawn, (std::vector<pc::CellRect>{{3, 2, 1, 1}, {70, 5, 1, 1}, {10, 20, 1, 1}}));
    std::vector<std::uint8_t> full(pc::kDisplayDots);
    pc::RenderScreen(frame.screen, frame.font, {}, full);
    EXPECT_TRUE(frame.dots == full);
    EXPECT_FALSE(shown.MayHaveChanged(frame.screen, frame.font, {}));
  }
}

TEST(ShownScreen, ATypedCharacterIsOneSmallRectangle) {
  Frame frame;
  pc::ShownScreen shown;
  // Without AssumeBlank nothing is known about the display, so the first update reports
  // everything, as one rectangle.
  EXPECT_EQ(shown.Update(frame.screen, frame.font, {}, frame.dots).size(), 1u) << "the first picture: all";
  EXPECT_TRUE(shown.Update(frame.screen, frame.font, {}, frame.dots).empty()) << "nothing changed";
  // Typed at 10,5 with the cursor there: the character and the cursor's next cell.
  frame.screen.GoTo(10, 5);
  // Draws the cursor's move to 10,5 first, so that the next update holds only what the typing
  // changed.
  shown.Update(frame.screen, frame.font, {}, frame.dots);
  frame.screen.Put('x');
  const std::span<const pc::CellRect> typed = shown.Update(frame.screen, frame.font, {}, frame.dots);
  // Column 10 gets the letter and loses the underline, column 11 gains the underline; the two
  // neighbours are joined into one rectangle two cells wide.
  EXPECT_EQ(std::vector<pc::CellRect>(typed.begin(), typed.end()), (std::vector<pc::CellRect>{{10, 5, 2, 1}}));
  // A blink of the cursor: its cell alone; the characters' blink without blinking cells: nothing.
  const std::span<const pc::CellRect> blink = shown.Update(frame.screen, frame.font, {false, true}, frame.dots);
  EXPECT_EQ(std::vector<pc::CellRect>(blink.begin(), blink.end()), (std::vector<pc::CellRect>{{11, 5, 1, 1}}));
  EXPECT_FALSE(shown.MayHaveChanged(frame.screen, frame.font, {false, false}));
  // Two far cells stay two rectangles; after Invalidate everything is drawn again.
  frame.Put(1, 1, 'a', 0x07);
  frame.Put(70, 20, 'b', 0x07);
  frame.screen.GoTo(11, 5);
  // The cursor is off in this phase, so moving it changes no dots and only the two letters count.
  EXPECT_EQ(shown.Update(frame.screen, frame.font, {false, true}, frame.dots).size(), 2u);
  shown.Invalidate();
  const std::span<const pc::CellRect> all = shown.Update(frame.screen, frame.font, {false, true}, frame.dots);
  EXPECT_EQ(std::vector<pc::CellRect>(all.begin(), all.end()), (std::vector<pc::CellRect>{{1, 1, 80, 25}}));
}

}  // namespace

namespace {

// Red at bit 16, green at 8 and blue at 0, in step with Packed, whose words the tests compare with
// the scaler's pixels.
constexpr pc::PictureScaler::Format kXrgb{16, 8, 0};

std::uint32_t Packed(const pc::Rgb& c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

// A picture with edges everywhere: the screen full of glyphs in many colours.
std::vector<std::uint8_t> BusyDots() {
  Frame frame;
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column)
      frame.Put(column, row, static_cast<std::uint8_t>(column * 7 + row * 3), static_cast<std::uint8_t>(column + row * 16));
  frame.Render();
  return frame.dots;
}

// A pixel buffer without padding, so its width also serves as the row stride. Packed leaves the
// top byte zero, so the filler 0xDEADBEEF cannot be mistaken for a drawn pixel.
struct Area {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Area(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0xDEADBEEF) {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

TEST(PictureScaler, WholeScalesShowEachDotAsASquareOfItsColourOnBlack) {
  struct Case {
    int width, height, scale, x0, y0;
  };
  // The picture is centred in the space left over: 1440 x 1000 at scale 2 leaves 200 rows, so it
  // starts at row 100. With 640 columns for 720 dots it starts at 0 and not at -40, and the last
  // 80 dots are lost.
  const Case cases[] = {{720, 400, 1, 0, 0}, {1440, 1000, 2, 0, 100}, {1800, 800, 2, 180, 0}, {2160, 1200, 3, 0, 0},
                        {640, 480, 1, 0, 40}};  // narrower than the display: cut off at the right
  const std::vector<std::uint8_t> dots = BusyDots();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    pc::PictureScaler scaler(c.width, c.height, kXrgb);
    EXPECT_EQ(scaler.Picture(), (pc::PixelRect{c.x0, c.y0, 720 * c.scale, 400 * c.scale}));
    Area area(c.width, c.height);
    scaler.DrawArea(dots, area.pixels.data(), area.width);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int dx = (x - c.x0) / c.scale, dy = (y - c.y0) / c.scale;
        // The comparison with x0 and y0 is needed because integer division rounds towards zero:
        // with x0 = 180 and scale 2, pixel 179 would also give dx = 0.
        const bool inside = x >= c.x0 && y >= c.y0 && dx < pc::kDisplayWidth && dy < pc::kDisplayHeight;
        // DrawArea paints the borders as well: they must hold 0, not the filler.
        ASSERT_EQ(area.At(x, y), inside ? Packed(pc::kTextColours[dots[dy * pc::kDisplayWidth + dx]]) : 0u) << x << "," << y;
      }
  }
}

// At any other scale every pixel is the average of the blown-up dots it covers (worked out
// here in floating point), the picture keeps the display's shape and fills the area's
// width or height.
TEST(PictureScaler, OtherScalesAverageTheDotsEachPixelCovers) {
  const std::vector<std::uint8_t> dots = BusyDots();
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{1000, 700}, std::pair{800, 1000}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    pc::PictureScaler scaler(width, height, kXrgb);
    const pc::PixelRect picture = scaler.Picture();
    EXPECT_TRUE(picture.width == width || picture.height == height);
    // 1.8 is 720 / 400. The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, 1.8, 0.005);
    EXPECT_EQ(picture.x, (width - picture.width) / 2);
    EXPECT_EQ(picture.y, (height - picture.height) / 2);
    Area area(width, height);
    scaler.DrawArea(dots, area.pixels.data(), area.width);
    const double sx = static_cast<double>(picture.width) / pc::kDisplayWidth;
    const double sy = static_cast<double>(picture.height) / pc::kDisplayHeight;
    // How much of [a, b) lies in dot d (dots of size s).
    const auto overlap = [](double a, double b, int d, double s) { return std::max(0.0, std::min(b, (d + 1) * s) - std::max(a, d * s)); };
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 2) {
        const int px = x - picture.x, py = y - picture.y;
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
          ASSERT_EQ(area.At(x, y), 0u) << x << "," << y;
          continue;
        }
        double want[3] = {0, 0, 0};
        // The first dot the pixel touches. At a width of 800 a dot is 1.11 pixels wide, so pixel 1
        // covers the last 0.11 of dot 0 and 0.89 of dot 1. All the scales here are above 1, so a
        // pixel never reaches a third dot, and the loops look at no more than two each way.
        const int dx = static_cast<int>(px / sx), dy = static_cast<int>(py / sy);
        for (int ddy = dy; ddy <= std::min(dy + 1, pc::kDisplayHeight - 1); ++ddy)
          for (int ddx = dx; ddx <= std::min(dx + 1, pc::kDisplayWidth - 1); ++ddx) {
            const double weight = overlap(px, px + 1, ddx, sx) * overlap(py, py + 1, ddy, sy);
            const pc::Rgb& c = pc::kTextColours[dots[ddy * pc::kDisplayWidth + ddx]];
            want[0] += weight * c.r, want[1] += weight * c.g, want[2] += weight * c.b;
          }
        const std::uint32_t got = area.At(x, y);
        const int channels[3] = {static_cast<int>(got >> 16 & 0xFF), static_cast<int>(got >> 8 & 0xFF), static_cast<int>(got & 0xFF)};
        // The scaler works in whole numbers, so each channel may be up to 2 away from the
        // floating-point average.
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(channels[k], want[k], 2.0) << x << "," << y << " channel " << k;
      }
  }
}

// Drawing only the pixels of the cells that changed gives the picture drawn whole, also
// where a pixel mixes a changed cell's dots with its unchanged neighbour's.
TEST(PictureScaler, RedrawingTheChangedCellsGivesTheWholePicture) {
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1440, 800}, std::pair{1111, 999}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    pc::PictureScaler scaler(width, height, kXrgb);
    Frame frame;
    pc::ShownScreen shown;
    shown.Update(frame.screen, frame.font, {}, frame.dots);
    // Drawn whole once and after that only in pieces. A pixel missed in some step stays stale, and
    // the comparison at the end finds it unless a later piece happens to cover it.
    Area partial(width, height);
    scaler.DrawArea(frame.dots, partial.pixels.data(), partial.width);
    for (int step = 0; step < 30; ++step) {
      frame.Put(1 + step * 7 % 80, 1 + step * 5 % 25, static_cast<std::uint8_t>(0xDB - step), static_cast<std::uint8_t>(0x1F + step * 16));
      // The rectangles count cells from 1 while PixelsOf takes dots from 0, hence the
      // subtractions. PixelsOf has to include the pixels on the border that mix in a neighbour's
      // dots.
      for (const pc::CellRect& r : shown.Update(frame.screen, frame.font, {}, frame.dots))
        scaler.Draw(frame.dots,
                    scaler.PixelsOf((r.column - 1) * pc::kCellWidth, (r.row - 1) * pc::kCellHeight,
                                    r.columns * pc::kCellWidth, r.rows * pc::kCellHeight),
                    partial.pixels.data(), partial.width);
    }
    Area whole(width, height);
    scaler.DrawArea(frame.dots, whole.pixels.data(), whole.width);
    EXPECT_TRUE(partial.pixels == whole.pixels);
  }
}

}  // namespace

namespace {

// The picture worked out pixel by pixel, each pixel from its own taps and nothing shared
// between pixels: the scaler's rows, column mixes and lanes must give exactly these words.
std::vector<std::uint32_t> PixelByPixel(const std::vector<std::uint8_t>& dots, int width, int height,
                                        pc::PixelRect picture) {
  // The first dot a pixel touches along one axis, and how many 256ths of the pixel lie in it; the
  // rest belongs to the next dot.
  struct Tap {
    int dot, share;
  };
  const auto tap = [](int p, int pixels, int dots_along) {
    // Measured in units where a dot is pixels long and a pixel is dots_along long, so the
    // positions are exact. With 720 dots on 1366 pixels, pixel 1 runs from 720 to 1440 and dot 0
    // ends at 1366: the share is (646 * 256 + 360) / 720 = 230, which leaves 26 for dot 1.
    const std::int64_t start = std::int64_t{p} * dots_along, end = start + dots_along;
    const int dot = static_cast<int>(start / pixels);
    const std::int64_t dot_end = std::int64_t{dot + 1} * pixels;
    const int share =
        end <= dot_end ? 256 : static_cast<int>(((dot_end - start) * 256 + dots_along / 2) / dots_along);
    return Tap{dot, std::clamp(share, 0, 256)};
  };
  const auto mix = [](std::uint32_t a, std::uint32_t b, int share) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      // The shares add up to 256 and the 128 rounds to the nearest value, so a channel stays
      // within 255 and cannot spill into the next one.
      out |= ((ca * share + cb * (256 - share) + 128) >> 8) << shift;
    }
    return out;
  };
  const auto colour = [&](int x, int y) { return Packed(pc::kTextColours[dots[y * pc::kDisplayWidth + x]]); };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
  // The bounds are cut to the area because the picture can be larger: at 640 x 480 it is 720 wide.
  for (int y = std::max(picture.y, 0); y < std::min(picture.y + picture.height, height); ++y)
    for (int x = std::max(picture.x, 0); x < std::min(picture.x + picture.width, width); ++x) {
      const Tap column = tap(x - picture.x, picture.width, pc::kDisplayWidth);
      const Tap row = tap(y - picture.y, picture.height, pc::kDisplayHeight);
      // A pixel wholly inside one dot takes that dot twice. This also keeps the last pixel from
      // reading past the end of the row, since it ends exactly where the last dot does.
      const int right = column.share == 256 ? column.dot : column.dot + 1;
      const int below = row.share == 256 ? row.dot : row.dot + 1;
      const std::uint32_t upper = mix(colour(column.dot, row.dot), colour(right, row.dot), column.share);
      const std::uint32_t lower = mix(colour(column.dot, below), colour(right, below), column.share);
      // Rounding happens after each of the two mixes, so the order, across first and then down, is
      // part of the exact result.
      out[static_cast<std::size_t>(y) * width + x] = mix(upper, lower, row.share);
    }
  return out;
}

TEST(PictureScaler, EveryPixelIsTheMixOfItsOwnTaps) {
  const std::vector<std::uint8_t> dots = BusyDots();
  const std::pair<int, int> sizes[] = {{720, 400},  {1366, 768},  {1920, 1080}, {1440, 800}, {2560, 1440},
                                       {1111, 999}, {3840, 2160}, {721, 401},   {640, 480}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    pc::PictureScaler scaler(width, height, kXrgb);
    const std::vector<std::uint32_t> want = PixelByPixel(dots, width, height, scaler.Picture());
    Area whole(width, height);
    scaler.DrawArea(dots, whole.pixels.data(), whole.width);
    // Compared word for word, without the tolerance of the floating-point test.
    ASSERT_TRUE(whole.pixels == want);
    // Pieces of any shape and place (odd widths, one pixel, the picture's edges) draw the
    // same pixels as the whole, and none outside them.
    const pc::PixelRect pieces[] = {scaler.PixelsOf(9, 16, 27, 48), scaler.PixelsOf(711, 384, 9, 16),
                                    scaler.PixelsOf(0, 0, 1, 1),    scaler.PixelsOf(100, 7, 3, 333),
                                    {width / 3, height / 5, 5, 7},  {-4, -4, width + 8, 3}};
    // The last piece covers rows -4 to -2, wholly above the area, so Draw has to clip it and write
    // nothing.
    for (const pc::PixelRect& piece : pieces) {
      Area area(width, height);
      scaler.Draw(dots, piece, area.pixels.data(), area.width);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const bool inside = x >= piece.x && x < piece.x + piece.width && y >= piece.y &&
                              y < piece.y + piece.height && x >= scaler.Picture().x &&
                              x < scaler.Picture().x + scaler.Picture().width && y >= scaler.Picture().y &&
                              y < scaler.Picture().y + scaler.Picture().height;
          // Outside the piece the filler must survive, and also where the piece reaches beyond the
          // picture: unlike DrawArea, Draw leaves the borders alone.
          ASSERT_EQ(area.At(x, y), inside ? want[static_cast<std::size_t>(y) * width + x] : 0xDEADBEEF)
              << x << "," << y << " of the piece at " << piece.x << "," << piece.y;
        }
    }
  }
}

}  // namespace
