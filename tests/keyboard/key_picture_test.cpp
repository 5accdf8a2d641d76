#include "keyboard/key_picture.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "keyboard/char_key_table.h"
#include "keyboard/key_highlight.h"
#include "keyboard/picture_fixture.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

using KeyPictureTest = testing::PictureFixture;

TEST_F(KeyPictureTest, DrawsThePictureInTheStandardColours) {
  DrawKeyboard();
  EXPECT_TRUE(testing::MatchesGolden("keyboard_standard.txt", Dump()));
  ExpectCursorParked();
}

// Keys, finger-zone lines and base-key outline each in a pair of its own, on backgrounds
// unlike the screen's, so that a write in the wrong pair shows in the attributes.
TEST_F(KeyPictureTest, PaintsEachPartInItsOwnPair) {
  settings[ScreenElement::KolorKlawiszy] = {15, 1};
  settings[ScreenElement::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty] = {14, 4};
  settings[ScreenElement::KolorLiniiObrysowujacejKlawiszeBazowe] = {12, 2};
  DrawKeyboard();
  EXPECT_TRUE(testing::MatchesGolden("keyboard_distinct_pairs.txt", Dump()));
}

TEST_F(KeyPictureTest, EachUnlitKeyCoversExactlyItsRectangle) {
  for (const testing::KeyRectangle& key : testing::PictureKeys()) {
    SCOPED_TRACE(key.name);
    ClearToSentinel();
    if (key.modifier) {
      ShowKey(ModifierList{key.code}, 0, 0);
    } else {
      ShowKey({}, ReleaseCodeOf(key.code), 0);
    }
    ExpectWrittenExactly([&](int column, int row) { return key.Contains(column, row); });
    ExpectCursorParked();
  }
}

TEST_F(KeyPictureTest, DrawsNothingButTheKeysRectangles) {
  ClearToSentinel();
  DrawKeyboard();
  const std::vector<testing::KeyRectangle> keys = testing::PictureKeys();
  ExpectWrittenExactly([&](int column, int row) {
    for (const testing::KeyRectangle& key : keys)
      if (key.Contains(column, row)) return true;
    return false;
  });
  // The right Shift ends in a blank at column 78; its row and the rows below stay clear
  // beyond it.
  EXPECT_EQ(Screen().At(78, 10), (pc::Cell{' ', K()}));
  for (int row = 9; row <= 12; ++row) EXPECT_FALSE(Written(79, row) || Written(80, row)) << row;
}

TEST_F(KeyPictureTest, RedrawingAKeyLeavesTheSameCells) {
  DrawKeyboard();
  const std::string before = Dump();
  ShowKey({}, ReleaseCodeOf(57), 0);  // Space is drawn last, so it owns all its cells
  ShowKey(ModifierList{kRightShift}, 0, 0);
  ShowKey(ModifierList{kRightShift}, 0, 0);
  EXPECT_EQ(Dump(), before);
}

TEST_F(KeyPictureTest, TheKeyAHasTheOutlineCorners) {
  ClearToSentinel();
  ShowKey({}, 158, 0);
  EXPECT_EQ(Screen().At(6, 6), (pc::Cell{static_cast<std::uint8_t>("┌"_mz[0]), O()}));
  EXPECT_EQ(Screen().At(6, 8), (pc::Cell{static_cast<std::uint8_t>("└"_mz[0]), O()}));
  EXPECT_EQ(Screen().At(9, 7), (pc::Cell{'A', K()}));
  EXPECT_EQ(Screen().At(12, 7), (pc::Cell{static_cast<std::uint8_t>("│"_mz[0]), D()}));
  // The last write was a finger-zone line's: its pair stays current.
  EXPECT_EQ(Screen().Attribute(), D());
}

TEST_F(KeyPictureTest, ACodeWithoutAnUnlitDrawingDrawsNoKey) {
  // Scan codes where release codes belong, and release codes of keys the picture lacks:
  // Esc, Tab, Ctrl, the key left of 1, the Shifts, the backslash key, Alt, Caps Lock, F1.
  const std::uint8_t codes[] = {16, 2, 57, 0, 128, 129, 143, 157, 169, 170, 171, 182, 184, 186, 187, 255};
  for (std::uint8_t code : codes) {
    SCOPED_TRACE(int(code));
    ClearToSentinel();
    GoTo(40, 13);
    ShowKey(ModifierList{kLeftAlt}, code, 0);
    const testing::KeyRectangle left_alt = testing::PictureKey("left Alt");
    ExpectWrittenExactly([&](int column, int row) { return left_alt.Contains(column, row); });
    ExpectCursorParked();
  }
}

TEST_F(KeyPictureTest, DrawsTheFirstFourModifierCodesOnlyAndIgnoresOthers) {
  ClearToSentinel();
  const std::array<std::uint8_t, 5> five = {kLeftShift, kLeftShift, kLeftShift, kLeftShift, kRightShift};
  ShowKey(five, 0, 0);
  EXPECT_TRUE(Written(1, 9));    // left Shift
  EXPECT_FALSE(Written(72, 9));  // right Shift

  ClearToSentinel();
  const std::array<std::uint8_t, 6> strangers = {0, 2, 129, 134, 185, 255};
  ShowKey(strangers, 0, 0);
  ExpectWrittenExactly([](int, int) { return false; });
}

}  // namespace
}  // namespace tasto
