/*
 * Draws keys lit, flashed as wrong or put out on a scripted screen and compares the cells with
 * rectangles worked out separately from the drawings. Tests start from one of two baselines:
 * ClearToSentinel, where any written cell shows by its attribute, or DrawKeyboard, usually
 * followed by Snapshot, where any change from the unlit picture shows. ShowKey does the drawing,
 * and its state picks both the face and the pair. Neighbouring rectangles overlap, so the order of
 * the calls decides which key's pair a shared cell has.
 */
#include "keyboard/key_highlight.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keyboard/char_key_table.h"
#include "keyboard/key_picture.h"
#include "keyboard/picture_fixture.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;
using testing::KeyRectangle;

class KeyHighlightTest : public testing::PictureFixture {
 protected:
  // Lights or puts out one key of the picture, a Shift or Alt key included.
  static void Show(const KeyRectangle& key, std::uint8_t state) {
    if (key.modifier) {
      // A modifier key goes in the list, with 0 as the key code because 0 draws no key of its own.
      ShowKey(ModifierList{key.code}, 0, state);
    } else {
      // Putting a key out takes its release code: A is lit by 30 and put out by 158. With its scan
      // code and state 0 the key would stay as it is.
      ShowKey({}, state == 0 ? ReleaseCodeOf(key.code) : key.code, state);
    }
  }
  // Tells whether a drawing of this face writes the label row. The wide keys and modifiers have
  // one label for any face; others have faces 1 to 3, and 4 and 5 only with a Polish letter. So A
  // has a label for face 4, Q has none, and face 6 gives neither one.
  static bool HasLabelFor(const KeyRectangle& key, int face) {
    if (key.modifier || key.name == "Backspace" || key.name == "Enter" || key.name == "Space") return true;
    if (face >= 1 && face <= 3) return true;
    return (face == 4 || face == 5) && key.small_polish != 0;
  }

  // Copies the cells row by row, the order At relies on to find them again.
  std::vector<pc::Cell> Snapshot() const {
    std::vector<pc::Cell> cells;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) cells.push_back(Screen().At(column, row));
    return cells;
  }
  // Column and row count from 1 as on the screen and must lie on it, since nothing checks them.
  // Column 3 of row 5 is index 4 * 80 + 2 = 322.
  static const pc::Cell& At(const std::vector<pc::Cell>& cells, int column, int row) {
    return cells[(row - 1) * 80 + (column - 1)];
  }
  // Checks the pair only; a caller that cares about the characters compares the label itself.
  void ExpectRectangleIn(const KeyRectangle& key, std::uint8_t attr) const {
    for (int row = key.top_row; row < key.top_row + 3; ++row)
      for (int column = key.first; column <= key.last; ++column)
        EXPECT_EQ(Screen().At(column, row).attr, attr) << key.name << " cell " << column << "," << row;
  }
  // The screen is the unlit picture again, but for the pair of a few blanks within the
  // keys that were put out: a blank shared by two neighbours takes the pair of the one drawn
  // last.
  void ExpectRestored(const std::vector<pc::Cell>& unlit, const std::vector<KeyRectangle>& keys) const {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const pc::Cell& now = Screen().At(column, row);
        const pc::Cell& was = At(unlit, column, row);
        // Characters must match everywhere, inside the keys too, so a label or border left changed
        // fails even where the pair is right.
        EXPECT_EQ(now.ch, was.ch) << column << "," << row;
        if (now.attr == was.attr) continue;
        bool inside = false;
        // The list must name the modifier keys put out as well, or their shared blanks count as
        // outside.
        for (const KeyRectangle& key : keys) inside = inside || key.Contains(column, row);
        EXPECT_TRUE(inside && now.ch == ' ') << column << "," << row;
        // Both the old and the new pair must be among the three of the unlit picture, so a blank
        // still in another pair fails.
        for (std::uint8_t attr : {now.attr, was.attr})
          EXPECT_TRUE(attr == K() || attr == D() || attr == O()) << column << "," << row;
      }
    }
  }
  // Cells outside the keys are as they were.
  void ExpectOnlyInside(const std::vector<KeyRectangle>& keys, const std::vector<pc::Cell>& before) const {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        bool inside = false;
        for (const KeyRectangle& key : keys) inside = inside || key.Contains(column, row);
        if (!inside) {
          EXPECT_EQ(Screen().At(column, row), At(before, column, row)) << column << "," << row;
        }
      }
    }
  }
};

TEST_F(KeyHighlightTest, ALitKeyCoversItsRectangleInTheOneLitPair) {
  // The values stand on both sides of the limits: 5 and 6 around the last Polish face, 10 and 11
  // around the change to the wrong pair, 20 and 255 far beyond any labelled face.
  const std::uint8_t states[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 20, 255};
  for (const KeyRectangle& key : testing::PictureKeys()) {
    for (std::uint8_t state : states) {
      SCOPED_TRACE(::testing::Message() << key.name << ", state " << int(state));
      // States above 10 are the same faces in the wrong pair: 13 is face 3. State 10 itself is
      // still in the lit pair, as face 10, which ordinary keys have no label for.
      const int face = state > 10 ? state - 10 : state;
      const std::uint8_t pair = state > 10 ? Wrong() : Lit();
      // Cleared for each state, or cells written in the round before would count as written by
      // this one.
      ClearToSentinel();
      Show(key, state);
      // A face the key has no label for leaves the label row alone.
      const bool label = HasLabelFor(key, face);
      ExpectWrittenExactly([&](int column, int row) {
        return key.Contains(column, row) && (label || row != key.top_row + 1);
      });
      // Skips unwritten cells, since a missing label leaves that row in the sentinel attribute.
      for (int row = key.top_row; row < key.top_row + 3; ++row)
        for (int column = key.first; column <= key.last; ++column)
          if (Written(column, row)) {
            EXPECT_EQ(Screen().At(column, row).attr, pair) << column << "," << row;
          }
      ExpectCursorParked();
    }
  }
}

TEST_F(KeyHighlightTest, PuttingAKeyOutRestoresTheUnlitPicture) {
  for (const KeyRectangle& key : testing::PictureKeys()) {
    for (std::uint8_t state : {1, 4, 11}) {
      SCOPED_TRACE(::testing::Message() << key.name << ", state " << int(state));
      // Drawn anew each time, because the round before may have left shared blanks in another
      // pair.
      DrawKeyboard();
      const std::vector<pc::Cell> unlit = Snapshot();
      Show(key, state);
      Show(key, 0);
      // Only this key is listed, so a neighbour may differ just in the blanks that lie in this
      // rectangle too.
      ExpectRestored(unlit, {key});
    }
  }
}

struct FaceCase {
  std::uint8_t scan_code;
  std::uint8_t state;
  PolishMode mode;
  // Where the label's first cell stands. The label has one byte a cell, so its size is also the
  // number of columns to compare.
  int column, row;
  std::string label;  // Mazovia bytes as they stand on screen
};

TEST_F(KeyHighlightTest, ShowsTheFaceTheStateAsksFor) {
  using P = PolishMode;
  const P plain = P::kPlainLetters, font = P::kSoftwareFont, hercules = P::kHerculesHardware;
  const std::string space_label(" │                  Space                  │ "_mz);
  // A Polish letter's label around the code the screen shows for it.
  const auto polish_label = [](char shown) {
    // Joined from bytes because the Hercules cases expect codes other than the letters' Mazovia
    // ones: 9B hex for A's small letter, whose Mazovia code is 134.
    return std::string(" │  "_mz) + shown + std::string("  │ "_mz);
  };
  // A letter shows its capital for face 1, while key 2 shows both its characters. State 13 is face
  // 3 in the wrong pair, and 19 is face 9, which Enter still labels.
  const FaceCase cases[] = {
      {16, 2, plain, 3, 5, std::string(" │  q  │ "_mz)},
      {16, 1, plain, 3, 5, std::string(" │  Q  │ "_mz)},
      {16, 3, plain, 3, 5, std::string(" │  Q  │ "_mz)},
      {2, 1, plain, 1, 3, std::string("│ 1 ! │ "_mz)},
      {2, 3, plain, 1, 3, std::string("│  !  │ "_mz)},
      {2, 13, plain, 1, 3, std::string("│  !  │ "_mz)},
      {26, 3, plain, 63, 5, std::string(" │  {  │ "_mz)},
      {40, 1, plain, 65, 7, std::string(" │ ' \" │ "_mz)},
      {40, 2, plain, 65, 7, std::string(" │  '  │ "_mz)},
      {40, 3, plain, 65, 7, std::string(" │  \"  │ "_mz)},
      {53, 11, plain, 62, 9, std::string(" │ / ? │ "_mz)},
      {14, 2, plain, 72, 3, std::string(" │  BS  │"_mz)},
      {14, 5, plain, 72, 3, std::string(" │  BS  │"_mz)},
      {28, 1, plain, 71, 7, std::string(" │ Enter │"_mz)},
      {28, 3, plain, 71, 7, std::string(" │ Enter │"_mz)},
      {28, 19, plain, 71, 7, std::string(" │ Enter │"_mz)},
      {57, 4, plain, 18, 11, space_label},
      {57, 8, plain, 18, 11, space_label},
      // The Polish letters as the chosen mode shows them.
      {30, 4, plain, 5, 7, std::string(" │  a  │ "_mz)},
      {30, 4, font, 5, 7, std::string(" │  ą  │ "_mz)},
      {30, 4, hercules, 5, 7, polish_label('\x9B')},
      {18, 5, plain, 15, 5, std::string(" │  E  │ "_mz)},
      {18, 5, font, 15, 5, std::string(" │  Ę  │ "_mz)},
      {18, 5, hercules, 15, 5, polish_label('\xF4')},
      {49, 15, font, 38, 9, std::string(" │  Ń  │ "_mz)},
      {45, 4, font, 14, 9, std::string(" │  ź  │ "_mz)},
      {38, 5, font, 53, 7, std::string(" │  Ł  │ "_mz)},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << int(c.scan_code) << ", state " << int(c.state)
                                      << ", mode " << int(c.mode));
    // Set before the key is drawn and for every case, since the setting lasts from one case to the
    // next.
    settings.polishMode = c.mode;
    DrawKeyboard();
    ShowKey({}, c.scan_code, c.state);
    EXPECT_EQ(Cells(c.column, c.row, static_cast<int>(c.label.size())), c.label);
    const std::uint8_t pair = c.state > 10 ? Wrong() : Lit();
    for (int column = c.column; column < c.column + static_cast<int>(c.label.size()); ++column)
      EXPECT_EQ(Screen().At(column, c.row).attr, pair) << column;
  }
}

TEST_F(KeyHighlightTest, AFaceWithoutALabelLeavesTheUnlitLabel) {
  struct Case {
    std::uint8_t scan_code, state;
    int column, row;
  };
  // Q has no Polish letter for face 4; A has one, but face 6 is past the last. States 16 and 15
  // are faces 6 and 5 in the wrong pair, on Z and the = key.
  for (const Case& c : {Case{16, 4, 3, 5}, Case{30, 6, 5, 7}, Case{44, 16, 8, 9}, Case{13, 15, 66, 3}}) {
    SCOPED_TRACE(::testing::Message() << "key " << int(c.scan_code) << ", state " << int(c.state));
    DrawKeyboard();
    const std::vector<pc::Cell> unlit = Snapshot();
    ShowKey({}, c.scan_code, c.state);
    // An ordinary key is nine columns wide: Q, with its left border at 4, covers 3 to 11.
    for (int column = c.column; column < c.column + 9; ++column) {
      EXPECT_EQ(Screen().At(column, c.row), At(unlit, column, c.row)) << column;
      EXPECT_EQ(Screen().At(column, c.row - 1).attr, c.state > 10 ? Wrong() : Lit()) << column;
      EXPECT_EQ(Screen().At(column, c.row + 1).attr, c.state > 10 ? Wrong() : Lit()) << column;
    }
  }
}

TEST_F(KeyHighlightTest, LightsTheModifierKeysWithTheKey) {
  settings.polishMode = PolishMode::kSoftwareFont;
  DrawKeyboard();
  const std::vector<pc::Cell> unlit = Snapshot();
  // The table must hold this letter, as the result is dereferenced unchecked. Its entry supplies
  // all three arguments of ShowKey.
  const CharKeyEntry capital_e = *LookUpCharKey(static_cast<std::uint8_t>("Ę"_mz[0]));
  ShowKey(capital_e.modifierKeys, capital_e.keyCode, capital_e.legend);
  const std::vector<KeyRectangle> lit = {testing::PictureKey("right Shift"), testing::PictureKey("right Alt"),
                                         testing::PictureKey("E")};
  for (const KeyRectangle& key : lit) ExpectRectangleIn(key, Lit());
  // Also shows that the left Shift and left Alt stay unlit.
  ExpectOnlyInside(lit, unlit);
  EXPECT_EQ(Cells(68, 9, 11), std::string(" │ Shift │ "_mz));
  EXPECT_EQ(Cells(60, 11, 11), std::string(" │  Alt  │ "_mz));
  EXPECT_EQ(Cells(15, 5, 9), std::string(" │  Ę  │ "_mz));
  EXPECT_EQ(Screen().Attribute(), Lit());
  ExpectCursorParked();

  // Put out with a scan code in place of the release code: the key stays lit, its
  // modifier keys go out all the same.
  ShowKey(capital_e.modifierKeys, capital_e.keyCode, 0);
  ExpectRectangleIn(testing::PictureKey("E"), Lit());
  // Stricter than ExpectRestored: both modifier keys must be back cell for cell, pairs included.
  ExpectOnlyInside({testing::PictureKey("E")}, unlit);

  ShowKey(capital_e.modifierKeys, ReleaseCodeOf(capital_e.keyCode), 0);
  ExpectRestored(unlit, lit);
}

TEST_F(KeyHighlightTest, FlashesAWrongKeyWithTheModifiersHeld) {
  DrawKeyboard();
  const std::vector<pc::Cell> unlit = Snapshot();
  // The flags given here stand for the left Shift and the right Alt, as the rectangles below
  // expect.
  const ModifierList held = ModifierKeysOf(true, false, false, true);
  ShowKey(held, 16, 11);
  const std::vector<KeyRectangle> wrong = {testing::PictureKey("left Shift"), testing::PictureKey("right Alt"),
                                           testing::PictureKey("Q")};
  for (const KeyRectangle& key : wrong) ExpectRectangleIn(key, Wrong());
  ExpectOnlyInside(wrong, unlit);
  EXPECT_EQ(Cells(3, 5, 9), std::string(" │  Q  │ "_mz));
  // The flashed border keeps its joints with the neighbours: column 6 is A's left border above,
  // column 9 is Z's beside it.
  EXPECT_EQ(Cells(1, 8, 10), std::string("┌────┴──┬─"_mz));
  EXPECT_EQ(Screen().Attribute(), Wrong());

  // The same list is passed again, because the release code puts out Q alone.
  ShowKey(held, ReleaseCodeOf(16), 0);
  ExpectRestored(unlit, wrong);
}

TEST_F(KeyHighlightTest, TheKeyDrawnLastOwnsTheSharedBorder) {
  DrawKeyboard();
  // Q covers columns 3 to 11 and W 9 to 17, so they share 9 to 11.
  const KeyRectangle q = testing::PictureKey("Q"), w = testing::PictureKey("W");
  ShowKey({}, w.code, 1);
  ShowKey({}, q.code, 11);
  for (int row = 4; row <= 6; ++row) {
    for (int column = 9; column <= 11; ++column) EXPECT_EQ(Screen().At(column, row).attr, Wrong()) << column;
    // The rest of W keeps its own pair, as Q's drawing ends at column 11.
    for (int column = 12; column <= 17; ++column) EXPECT_EQ(Screen().At(column, row).attr, Lit()) << column;
  }
  // Putting Q out takes the shared cells from W until W is lit again.
  ShowKey({}, ReleaseCodeOf(q.code), 0);
  for (int row = 4; row <= 6; ++row) {
    for (int column = 9; column <= 11; ++column) {
      // Which of the three unlit pairs a cell has depends on the part of the picture there, so any
      // of them will do.
      const std::uint8_t attr = Screen().At(column, row).attr;
      EXPECT_TRUE(attr == K() || attr == D() || attr == O()) << column << "," << row;
    }
  }
  ShowKey({}, w.code, 1);
  ExpectRectangleIn(w, Lit());
}

TEST_F(KeyHighlightTest, DrawsLitKeysAsTheGoldenScreenShows) {
  DrawKeyboard();
  ShowKey(ModifierList{kRightShift, kRightAlt}, 18, kCapitalPolishLetter);
  // Key 24 is O, flashed with face 1 in the wrong pair.
  ShowKey(ModifierList{kLeftShift}, 24, 11);
  // Drawn after the right Alt, Space takes the columns they share, 60 to 62; another order would
  // change the golden screen.
  ShowKey({}, 57, kBothCharacters);
  EXPECT_TRUE(testing::MatchesGolden("keyboard_lit.txt", Dump()));
}

TEST_F(KeyHighlightTest, ACodeWithoutALitDrawingLightsNoKey) {
  // Release codes where scan codes belong, and keys the picture lacks: Esc, Tab, Ctrl, the
  // key left of 1, the Shifts' own scan codes, the backslash key, Alt, Caps Lock, F1.
  const std::uint8_t codes[] = {144, 130, 185, 0, 1, 15, 29, 41, 42, 54, 43, 56, 58, 59, 127};
  for (std::uint8_t code : codes) {
    SCOPED_TRACE(int(code));
    ClearToSentinel();
    // The right Alt in the list shows that the call still draws its modifiers and passes over the
    // key code alone. As a key code, 130 does not mean the left Shift, though it does in the list.
    ShowKey(ModifierList{kRightAlt}, code, 1);
    const KeyRectangle right_alt = testing::PictureKey("right Alt");
    ExpectWrittenExactly([&](int column, int row) { return right_alt.Contains(column, row); });
    ExpectCursorParked();
  }
}

}  // namespace
}  // namespace tasto
