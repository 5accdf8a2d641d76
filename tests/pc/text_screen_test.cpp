/*
 * Checks the writing, scrolling and cursor rules of a text screen of 80 columns by 25 rows, both
 * counted from 1. Every test drives a screen of its own and then reads cells and cursor back, so
 * nothing carries over between tests.
 */
#include "pc/text_screen.h"

#include <gtest/gtest.h>

namespace {

using pc::TextScreen;

TEST(TextScreen, WritesWrapAtColumn80AndScrollOnlyWhenTheLastCellIsPassed) {
  TextScreen screen;
  screen.SetAttribute(0x1E);
  screen.GoTo(79, 24);
  screen.Write("ab");  // fills 79 and 80 of row 24, wraps to row 25
  EXPECT_EQ(screen.At(80, 24).ch, 'b');
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 25);

  screen.GoTo(1, 1);
  screen.Put('T');
  screen.GoTo(80, 25);
  screen.Put('z');  // the last cell: written, then the screen scrolls
  // The scroll lifts each row by one: 'z' from row 25 is read in row 24, and 'b' from row 24 in
  // row 23.
  EXPECT_EQ(screen.At(80, 24).ch, 'z');
  EXPECT_EQ(screen.At(80, 23).ch, 'b');
  EXPECT_EQ(screen.At(1, 25), (pc::Cell{' ', 0x1E}));  // new bottom row in the current attribute
  EXPECT_EQ(screen.Row(), 25);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(TextScreen, ControlCodesMoveTheCursorWithoutWriting) {
  TextScreen screen;
  screen.GoTo(5, 3);
  // 'x' leaves the cursor in column 6; two backspaces take it to 4 without erasing, so 'y' lands
  // left of 'x'.
  screen.Write("x\b\by\r\n");
  EXPECT_EQ(screen.At(5, 3).ch, 'x');
  EXPECT_EQ(screen.At(4, 3).ch, 'y');
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 4);
  screen.GoTo(1, 4);
  // At column 1 a backspace must not move the cursor, and the bell must leave no character in the
  // cell.
  screen.Write("\b\a");
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.At(1, 4).ch, ' ');
}

TEST(TextScreen, InsertLinePushesRowsDownAndLosesTheBottomRow) {
  TextScreen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.GoTo(1, row);
    screen.Put(static_cast<std::uint8_t>('A' + row - 1));
  }
  screen.SetAttribute(0x20);
  screen.GoTo(7, 24);
  screen.InsertLine();
  EXPECT_EQ(screen.At(1, 23).ch, 'W');
  EXPECT_EQ(screen.At(1, 24), (pc::Cell{' ', 0x20}));
  EXPECT_EQ(screen.At(1, 25).ch, 'X');  // row 25's 'Y' is gone
  EXPECT_EQ(screen.Column(), 7);
  EXPECT_EQ(screen.Row(), 24);
}

TEST(TextScreen, ClearBlanksInTheCurrentAttributeAndHomesTheCursor) {
  TextScreen screen;
  screen.GoTo(10, 10);
  screen.Put('q');
  screen.SetAttribute(0x4F);
  screen.Clear();
  EXPECT_EQ(screen.At(10, 10), (pc::Cell{' ', 0x4F}));
  EXPECT_EQ(screen.At(80, 25), (pc::Cell{' ', 0x4F}));
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 1);
}

}  // namespace
