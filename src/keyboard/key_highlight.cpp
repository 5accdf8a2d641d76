/*
 * Draws keys of the on-screen keyboard in their lit state from two constant tables of ready-made
 * text rows. ShowKey takes a whole combination: it sends state 0 to the unlit drawings and other
 * states to the lit ones, modifier keys first, and then parks the cursor. Both lit functions find
 * a drawing by its code, let the state select the colour pair, and write the rows at fixed screen
 * positions. Adjoining keys share borders, so the positions and corner characters in the tables
 * have to agree with one another and with the unlit picture.
 */
#include "keyboard/key_highlight.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "keyboard/char_key_table.h"
#include "keyboard/key_picture.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

// The Mazovia code of a Polish letter; a letter without one does not compile.
consteval std::uint8_t Mz(char32_t letter) { return *text::UnicodeToMazovia(letter); }

// A lit key is three writes at one column: the top row, the label below it, the bottom row
// below that.
struct LitDrawing {
  std::uint8_t scan_code;
  // Counted from 1: Backspace starts at column 72 and its nine cells end at column 80.
  std::uint8_t column;
  // The label goes to row + 1 and the bottom to row + 2, which is also the top row of the keys
  // below: Q starts at row 4 and ends at row 6, where A starts.
  std::uint8_t row;  // of the top row
  std::string_view top;
  std::array<std::string_view, 3> labels;  // for faces 1, 2 and 3
  std::string_view bottom;
  // DrawLitKey tests this field alone before it uses either letter, so a key has to have both
  // letters or neither.
  std::uint8_t small_polish;    // the key's Polish letters (Mazovia), 0 when it has none
  std::uint8_t capital_polish;
  bool fixed_label;             // Backspace, Enter, Space: one label for every face
};

// Neighbours overlap: key 2 covers columns 6..14 and key 3 columns 12..20, with their common
// border at 13. That is why most texts reach one cell past the key's own borders and carry the
// junctions of the keys around it. When editing a text, keep its number of cells and its corners,
// or lighting the key will damage the picture.
constexpr LitDrawing kLitKeys[] = {
    //                scan, column, row, top row, {labels of faces 1, 2, 3},
    //                bottom row, small and capital Polish letter, one label for every face
    /* 1 */           {2, 1, 2, "┌─────┬─"_mz, {"│ 1 ! │ "_mz, "│  1  │ "_mz, "│  !  │ "_mz},
                      "└──┬──┴─"_mz, 0, 0, false},
    /* 2 */           {3, 6, 2, "─┬─────┬─"_mz, {" │ 2 @ │ "_mz, " │  2  │ "_mz, " │  @  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 3 */           {4, 12, 2, "─┬─────┬─"_mz, {" │ 3 # │ "_mz, " │  3  │ "_mz, " │  #  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 4 */           {5, 18, 2, "─┬─────┬─"_mz, {" │ 4 $ │ "_mz, " │  4  │ "_mz, " │  $  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 5 */           {6, 24, 2, "─┬─────┬─"_mz, {" │ 5 % │ "_mz, " │  5  │ "_mz, " │  %  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 6 */           {7, 30, 2, "─┬─────┬─"_mz, {" │ 6 ^ │ "_mz, " │  6  │ "_mz, " │  ^  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 7 */           {8, 36, 2, "─┬─────┬─"_mz, {" │ 7 & │ "_mz, " │  7  │ "_mz, " │  &  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 8 */           {9, 42, 2, "─┬─────┬─"_mz, {" │ 8 * │ "_mz, " │  8  │ "_mz, " │  *  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 9 */           {10, 48, 2, "─┬─────┬─"_mz, {" │ 9 ( │ "_mz, " │  9  │ "_mz, " │  (  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* 0 */           {11, 54, 2, "─┬─────┬─"_mz, {" │ 0 ) │ "_mz, " │  0  │ "_mz, " │  )  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* - */           {12, 60, 2, "─┬─────┬─"_mz, {" │ - _ │ "_mz, " │  -  │ "_mz, " │  _  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* = */           {13, 66, 2, "─┬─────┬─"_mz, {" │ = + │ "_mz, " │  =  │ "_mz, " │  +  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    // Backspace is six columns wide inside: its label row closes at column 80, under its corners.
    /* Backspace */   {14, 72, 2, "─┬──────┐"_mz, {" │  BS  │"_mz, " │  BS  │"_mz, " │  BS  │"_mz},
                      "─┴──┬───┘"_mz, 0, 0, true},
    /* Q */           {16, 3, 4, "─┬──┴──┬─"_mz, {" │  Q  │ "_mz, " │  q  │ "_mz, " │  Q  │ "_mz},
                      " └─┬───┴─"_mz, 0, 0, false},
    /* W */           {17, 9, 4, "─┬──┴──┬─"_mz, {" │  W  │ "_mz, " │  w  │ "_mz, " │  W  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* E */           {18, 15, 4, "─┬──┴──┬─"_mz, {" │  E  │ "_mz, " │  e  │ "_mz, " │  E  │ "_mz},
                      "─┴─┬───┴─"_mz, Mz(U'ę'), Mz(U'Ę'), false},
    /* R */           {19, 21, 4, "─┬──┴──┬─"_mz, {" │  R  │ "_mz, " │  r  │ "_mz, " │  R  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* T */           {20, 27, 4, "─┬──┴──┬─"_mz, {" │  T  │ "_mz, " │  t  │ "_mz, " │  T  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* Y */           {21, 33, 4, "─┬──┴──┬─"_mz, {" │  Y  │ "_mz, " │  y  │ "_mz, " │  Y  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* U */           {22, 39, 4, "─┬──┴──┬─"_mz, {" │  U  │ "_mz, " │  u  │ "_mz, " │  U  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* I */           {23, 45, 4, "─┬──┴──┬─"_mz, {" │  I  │ "_mz, " │  i  │ "_mz, " │  I  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* O */           {24, 51, 4, "─┬──┴──┬─"_mz, {" │  O  │ "_mz, " │  o  │ "_mz, " │  O  │ "_mz},
                      "─┴─┬───┴─"_mz, Mz(U'ó'), Mz(U'Ó'), false},
    /* P */           {25, 57, 4, "─┬──┴──┬─"_mz, {" │  P  │ "_mz, " │  p  │ "_mz, " │  P  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* [ */           {26, 63, 4, "─┬──┴──┬─"_mz, {" │ [ { │ "_mz, " │  [  │ "_mz, " │  {  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* ] */           {27, 69, 4, "─┬──┴──┬─"_mz, {" │ ] } │ "_mz, " │  ]  │ "_mz, " │  }  │ "_mz},
                      "─┴─┬───┴─"_mz, 0, 0, false},
    /* Enter */       {28, 71, 6, "─┬───┴───┐"_mz,
                      {" │ Enter │"_mz, " │ Enter │"_mz, " │ Enter │"_mz}, "─┴────┬──┘"_mz, 0, 0,
                      true},
    /* A */           {30, 5, 6, "─┬───┴─┬─"_mz, {" │  A  │ "_mz, " │  a  │ "_mz, " │  A  │ "_mz},
                      "─┴──┬──┴─"_mz, Mz(U'ą'), Mz(U'Ą'), false},
    /* S */           {31, 11, 6, "─┬───┴─┬─"_mz, {" │  S  │ "_mz, " │  s  │ "_mz, " │  S  │ "_mz},
                      "─┴──┬──┴─"_mz, Mz(U'ś'), Mz(U'Ś'), false},
    /* D */           {32, 17, 6, "─┬───┴─┬─"_mz, {" │  D  │ "_mz, " │  d  │ "_mz, " │  D  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* F */           {33, 23, 6, "─┬───┴─┬─"_mz, {" │  F  │ "_mz, " │  f  │ "_mz, " │  F  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* G */           {34, 29, 6, "─┬───┴─┬─"_mz, {" │  G  │ "_mz, " │  g  │ "_mz, " │  G  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* H */           {35, 35, 6, "─┬───┴─┬─"_mz, {" │  H  │ "_mz, " │  h  │ "_mz, " │  H  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* J */           {36, 41, 6, "─┬───┴─┬─"_mz, {" │  J  │ "_mz, " │  j  │ "_mz, " │  J  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* K */           {37, 47, 6, "─┬───┴─┬─"_mz, {" │  K  │ "_mz, " │  k  │ "_mz, " │  K  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* L */           {38, 53, 6, "─┬───┴─┬─"_mz, {" │  L  │ "_mz, " │  l  │ "_mz, " │  L  │ "_mz},
                      "─┴──┬──┴─"_mz, Mz(U'ł'), Mz(U'Ł'), false},
    /* ; */           {39, 59, 6, "─┬───┴─┬─"_mz, {" │ ; : │ "_mz, " │  ;  │ "_mz, " │  :  │ "_mz},
                      "─┴──┬──┴─"_mz, 0, 0, false},
    /* ' */           {40, 65, 6, "─┬───┴─┬─"_mz,
                      {" │ ' \" │ "_mz, " │  '  │ "_mz, " │  \"  │ "_mz}, "─┴──┬──┴─"_mz, 0, 0,
                      false},
    /* Z */           {44, 8, 8, "─┬──┴──┬─"_mz, {" │  Z  │ "_mz, " │  z  │ "_mz, " │  Z  │ "_mz},
                      "─┴─┬───┴─"_mz, Mz(U'ż'), Mz(U'Ż'), false},
    /* X */           {45, 14, 8, "─┬──┴──┬─"_mz, {" │  X  │ "_mz, " │  x  │ "_mz, " │  X  │ "_mz},
                      "─┴───┬─┴─"_mz, Mz(U'ź'), Mz(U'Ź'), false},
    /* C */           {46, 20, 8, "─┬──┴──┬─"_mz, {" │  C  │ "_mz, " │  c  │ "_mz, " │  C  │ "_mz},
                      "─┴─────┴─"_mz, Mz(U'ć'), Mz(U'Ć'), false},
    /* V */           {47, 26, 8, "─┬──┴──┬─"_mz, {" │  V  │ "_mz, " │  v  │ "_mz, " │  V  │ "_mz},
                      "─┴─────┴─"_mz, 0, 0, false},
    /* B */           {48, 32, 8, "─┬──┴──┬─"_mz, {" │  B  │ "_mz, " │  b  │ "_mz, " │  B  │ "_mz},
                      "─┴─────┴─"_mz, 0, 0, false},
    /* N */           {49, 38, 8, "─┬──┴──┬─"_mz, {" │  N  │ "_mz, " │  n  │ "_mz, " │  N  │ "_mz},
                      "─┴─────┴─"_mz, Mz(U'ń'), Mz(U'Ń'), false},
    /* M */           {50, 44, 8, "─┬──┴──┬─"_mz, {" │  M  │ "_mz, " │  m  │ "_mz, " │  M  │ "_mz},
                      "─┴─────┴─"_mz, 0, 0, false},
    /* , */           {51, 50, 8, "─┬──┴──┬─"_mz, {" │ , < │ "_mz, " │  ,  │ "_mz, " │  <  │ "_mz},
                      "─┴─────┴─"_mz, 0, 0, false},
    /* . */           {52, 56, 8, "─┬──┴──┬─"_mz, {" │ . > │ "_mz, " │  .  │ "_mz, " │  >  │ "_mz},
                      "─┴───┬─┴─"_mz, 0, 0, false},
    /* / */           {53, 62, 8, "─┬──┴──┬─"_mz, {" │ / ? │ "_mz, " │  /  │ "_mz, " │  ?  │ "_mz},
                      "─┴─────┼─"_mz, 0, 0, false},
    /* Space */       {57, 18, 10, "─┬─┴─────┴─────┴─────┴─────┴─────┴─────┴───┬─"_mz,
                      {" │                  Space                  │ "_mz, " │                  Space                  │ "_mz, " │                  Space                  │ "_mz},
                      "─┴─────────────────────────────────────────┴─"_mz, 0, 0, true},
};

// Shift and Alt have one label each, so no faces are stored, and every row brings its own
// position.
struct LitModifierDrawing {
  std::uint8_t code;
  struct Row {
    std::uint8_t column;
    std::uint8_t row;
    std::string_view text;
  };
  std::array<Row, 3> rows;
};

// The / key, the right Shift and the right Alt meet at column 69, row 10. Each of their drawings
// has the cross there, so the junction stays whole whichever is drawn last.
constexpr LitModifierDrawing kLitModifierKeys[] = {
    /* left Shift */ {130, {{{1, 8, "┌────┴──┬─"_mz}, {1, 9, "│ Shift │ "_mz},
        {1, 10, "└───────┴─"_mz}}}},
    /* right Shift */ {131, {{{68, 8, "─┬──┴────┬─"_mz}, {68, 9, " │ Shift │ "_mz},
        {68, 10, "─┼───────┘ "_mz}}}},
    /* left Alt */ {132, {{{10, 10, "─┬───┴───┬─"_mz}, {10, 11, " │  Alt  │ "_mz},
        {10, 12, " └───────┴─"_mz}}}},
    /* right Alt */ {133, {{{60, 10, "─┬─┴─────┼─"_mz}, {60, 11, " │  Alt  │ "_mz},
        {60, 12, "─┴───────┘ "_mz}}}},
};

// State 3 shows a capital as the key to press, state 13 the same face as a wrong press. State 0
// would fall in with the keys to press, but ShowKey sends it to the unlit drawings. The pair must
// be selected before the writes that are to use it.
void SelectLitPair(std::uint8_t state) {
  SetColours(state > 10 ? ScreenElement::KolorBlednieNacisnietegoKlawisza
                        : ScreenElement::KolorKlawiszaKtoryNalezyNacisnac);
}

void WriteAt(int column, int row, std::string_view text) {
  GoTo(column, row);
  Write(text);
}

}  // namespace

// An unknown scan code leaves both the screen and the current pair alone, because the pair is
// selected after the match. For ę, scan code 18 with state 4, the letter lands at column 19, row
// 5: E starts at column 15, row 4, and four cells precede the letter.
bool DrawLitKey(std::uint8_t scanCode, std::uint8_t state) {
  for (const LitDrawing& key : kLitKeys) {
    if (key.scan_code != scanCode) continue;
    // Takes off the 10 that marks a wrong press: 14 becomes face 4. State 10 itself stays 10, a
    // face without a label.
    const int face = state > 10 ? state - 10 : state;
    SelectLitPair(state);
    WriteAt(key.column, key.row, key.top);
    const int label_row = key.row + 1;
    // Tested before the face, so that Backspace, Enter and Space get their label for faces 4 and 5
    // too. Their three labels are equal, so the first will do.
    if (key.fixed_label) {
      WriteAt(key.column, label_row, key.labels[0]);
    } else if (face >= kBothCharacters && face <= kUpperCharacter) {
      // Faces count from 1 and the array from 0. The range test above keeps face 0 and faces past
      // 3 from reading outside the three labels.
      WriteAt(key.column, label_row, key.labels[face - 1]);
    } else if ((face == kSmallPolishLetter || face == kCapitalPolishLetter) && key.small_polish != 0) {
      const std::uint8_t letter = face == kSmallPolishLetter ? key.small_polish : key.capital_polish;
      // The letter is known only at run time, so the label is written in three pieces. They take 4
      // + 1 + 4 cells, the same nine as the other labels of these keys, so the borders stay in
      // line.
      WriteAt(key.column, label_row, " │  "_mz);
      WriteChar(ConvertChar(letter));
      Write("  │ "_mz);
    }
    // Written even when no label matched: Q with state 4 gets lit borders around an unchanged
    // label row.
    WriteAt(key.column, key.row + 2, key.bottom);
    return true;
  }
  return false;
}

// The face has no effect here, so states 3 and 5 give the same picture; going above 10 changes the
// pair alone.
bool DrawLitModifierKey(std::uint8_t modifierCode, std::uint8_t state) {
  for (const LitModifierDrawing& key : kLitModifierKeys) {
    if (key.code != modifierCode) continue;
    SelectLitPair(state);
    for (const LitModifierDrawing::Row& row : key.rows) WriteAt(row.column, row.row, row.text);
    return true;
  }
  return false;
}

// To light A, pass {131}, 30 and 3; to put it out, pass {131}, 158 and 0, where 158 is 30 + 128.
// The modifier codes are the same in both calls, while the key code changes its kind.
void ShowKey(std::span<const std::uint8_t> modifierKeys, std::uint8_t keyCode, std::uint8_t state) {
  // Asking a span for more elements than it has is undefined, so the count is limited by the size
  // as well as by four. An empty list skips the loop.
  for (std::uint8_t code : modifierKeys.first(std::min<std::size_t>(modifierKeys.size(), 4))) {
    // Modifier codes need drawing functions of their own because their numbers also occur as
    // release codes: 130 is the left Shift here, but 2 + 128 for the key 1.
    if (state == 0) {
      DrawNormalModifierKey(code);
    } else {
      DrawLitModifierKey(code, state);
    }
  }
  // The unlit drawings are named by release codes and the lit ones by scan codes, so a code
  // of the wrong kind finds no drawing.
  if (state == 0) {
    DrawNormalKey(keyCode);
  } else {
    DrawLitKey(keyCode, state);
  }
  // Comes last because the writes before it leave the cursor inside the picture. It runs even when
  // no drawing was found.
  ParkCursor();
}

}  // namespace tasto
