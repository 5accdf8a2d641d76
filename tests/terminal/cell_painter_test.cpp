#include "pc/terminal/cell_painter.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a full frame starts on a clear terminal";
  EXPECT_EQ(painter.CellsWritten(), 80 * 25);
  // One colour setting for the whole blank screen, one placement a row.
  EXPECT_EQ(first.find("\x1b[40m"), first.rfind("\x1b[40m"));
  EXPECT_EQ(Paint(painter, screen, font), "") << "nothing changed, nothing written";

  // A yellow x on blue at column 5 of row 3, the cursor right after it: one placement, the
  // colours, the character; the terminal's cursor is already where the program's is.
  screen.GoTo(5, 3);
  screen.SetAttribute(0x1E);
  screen.Put('x');
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;5H\x1b[93;44mx");
  EXPECT_EQ(painter.CellsWritten(), 1);
  // The same colours again: no colour change; the cursor goes home afterwards.
  screen.GoTo(7, 3);
  screen.Put('y');
  screen.GoTo(1, 1);
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;7Hy\x1b[1;1H");
  // Only the foreground changes; a blank on the old background needs no colour at all.
  screen.GoTo(9, 3);
  screen.SetAttribute(0x14);
  screen.Put('z');
  screen.SetAttribute(0x17);
  screen.Put(' ');
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[3;9H\x1b[31mz ");
}

TEST(CellPainter, ColoursBlinkAndCharactersAsTheTerminalNamesThem) {
  pc::TextScreen screen;
  pc::Font font;
  pc::CellPainter painter;
  Paint(painter, screen, font);
  // Blinking bright white on red, a box corner, a Polish letter loaded over a code, and a
  // control character of a bad font table shown as a blank.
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
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[25;1H\x1b[97;41;5m┌ą \x1b[25;80H");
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
  EXPECT_EQ(Paint(painter, screen, font), "\x1b[5;90H\x1b[37ma\x1b[6;11Hb");
  // Invalidated, the next frame is whole again.
  painter.Invalidate(1, 1);
  Paint(painter, screen, font);
  EXPECT_EQ(painter.CellsWritten(), 80 * 25);
}

}  // namespace
