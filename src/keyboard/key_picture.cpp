/*
 * Draws the unlit keys of an on-screen keyboard from constant tables of positioned text pieces.
 * The two functions for a single key hand their own table and a code to one shared lookup, which
 * sets the colours, moves the cursor and writes piece after piece. Neighbouring keys' drawings
 * overlap at their borders, so one key can be redrawn alone and still join up with the keys around
 * it. DrawKeyboard does not read the tables itself: it goes through ShowKey, with the same kind of
 * call, a release code and state 0, that puts out a key during an exercise.
 */
#include "keyboard/key_picture.h"

#include <array>
#include <span>
#include <string_view>

#include "keyboard/char_key_table.h"
#include "keyboard/key_highlight.h"
#include "pc/key_codes.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

// The three colour pairs of the unlit picture.
enum class Pair : std::uint8_t {
  K,  // keys, their borders and labels
  D,  // the finger-zone lines
  O,  // the outline of the base keys
};
// Short names for the enumerators, so that a table row reads as column, row, pair, text and
// several pieces fit on one line.
constexpr Pair K = Pair::K;
constexpr Pair D = Pair::D;
constexpr Pair O = Pair::O;

// The tables hold only the kind of a piece; this is the one place where a kind becomes the
// ScreenElement that SetColours takes. A new Pair value needs a case here, or its pieces are drawn
// in the colours of the keys.
ScreenElement ElementOf(Pair pair) {
  switch (pair) {
    case Pair::D: return ScreenElement::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty;
    case Pair::O: return ScreenElement::KolorLiniiObrysowujacejKlawiszeBazowe;
    // Leaves the switch for the return below, which also gives the function a result on every
    // path. Without a default label, a compiler that checks switches over enums can still point
    // out an enumerator that was forgotten.
    case Pair::K: break;
  }
  return ScreenElement::KolorKlawiszy;
}

// One run of characters in one row and one colour pair. A row of a key is split wherever the pair
// changes, and each piece has to start where the one before it ends. The bottom border of key 2
// shows this: one character at column 6, four at 7, two at 11 and two at 13 cover columns 6 to 14
// without a gap. If a text gets longer or shorter, the columns of the pieces after it in that row
// must move with it.
struct PictureWrite {
  // Column of the first character, counted from 1. The left border of key 1 stands in column 1,
  // and the nine characters of Backspace's top border, starting at 72, end in column 80.
  std::uint8_t column = 0;
  // Rows of keys share their border rows: the digits take rows 2 to 4, Q to P rows 4 to 6, A to L
  // rows 6 to 8, Z to M rows 8 to 10 and Space rows 10 to 12. A change to a border in row 4, 6, 8
  // or 10 therefore has to be made in the drawings both above and below it.
  std::uint8_t row = 0;
  Pair pair = K;
  std::string_view text;  // empty: past the key's last write
};

// The complete unlit picture of one key, as the pieces to write from top to bottom. It includes
// the parts of the neighbours' borders that fall inside the key's rectangle, and these must match
// what the neighbours' own entries write there.
struct NormalDrawing {
  // What this number means depends on the table: in kNormalKeys 130 is the release code of key 1
  // (scan code 2 + 128), in kNormalModifierKeys it is the ModifierCode of left Shift. It must be
  // unique within its table, because the lookup stops at the first match.
  std::uint8_t code;
  // Eleven is the most pieces a key uses: S has four in row 6, three in row 7 and four in row 8.
  // Shorter lists are filled up with default pieces, whose empty text marks the end. A twelfth
  // piece does not compile until this size is raised.
  std::array<PictureWrite, 11> writes;
};

// Every key of the typing area by release code, in ascending order. The finger-zone lines
// (D) run along the key borders between the fingers' zones from row 3 to row 9, stepping
// sideways with the stagger of the rows; the base-key outline (O) is the two rectangles of
// columns 6..30 and 42..66 over rows 6..8, and gives way to a finger-zone line where one
// crosses it.
constexpr NormalDrawing kNormalKeys[] = {
    /* 1 */           {130, {{{1, 2, K, "┌─────┬─"_mz}, {1, 3, K, "│ 1 ! "_mz}, {7, 3, D, "│ "_mz},
                            {1, 4, K, "└──┬──"_mz}, {7, 4, D, "└─"_mz}}}},
    /* 2 */           {131, {{{6, 2, K, "─┬─────┬─"_mz}, {6, 3, D, " │ "_mz}, {9, 3, K, "2 @"_mz},
                            {12, 3, D, " │ "_mz}, {6, 4, K, "─"_mz}, {7, 4, D, "└──┐"_mz},
                            {11, 4, K, "──"_mz}, {13, 4, D, "└─"_mz}}}},
    /* 3 */           {132, {{{12, 2, K, "─┬─────┬─"_mz}, {12, 3, D, " │ "_mz},
                            {15, 3, K, "3 #"_mz}, {18, 3, D, " │ "_mz}, {12, 4, K, "─"_mz},
                            {13, 4, D, "└──┐"_mz}, {17, 4, K, "──"_mz}, {19, 4, D, "└─"_mz}}}},
    /* 4 */           {133, {{{18, 2, K, "─┬─────┬─"_mz}, {18, 3, D, " │ "_mz},
                            {21, 3, K, "4 $ │ "_mz}, {18, 4, K, "─"_mz}, {19, 4, D, "└──┐"_mz},
                            {23, 4, K, "──┴─"_mz}}}},
    /* 5 */           {134, {{{24, 2, K, "─┬─────┬─"_mz}, {24, 3, K, " │ 5 % │ "_mz},
                            {24, 4, K, "─┴──┬──┴─"_mz}}}},
    /* 6 */           {135, {{{30, 2, K, "─┬─────┬─"_mz}, {30, 3, K, " │ 6 ^"_mz},
                            {36, 3, D, " │ "_mz}, {30, 4, K, "─┴──"_mz}, {34, 4, D, "┌──┘"_mz},
                            {38, 4, K, "─"_mz}}}},
    /* 7 */           {136, {{{36, 2, K, "─┬─────┬─"_mz}, {36, 3, D, " │ "_mz},
                            {39, 3, K, "7 &"_mz}, {42, 3, D, " │ "_mz}, {36, 4, D, "─┘"_mz},
                            {38, 4, K, "──┬──"_mz}, {43, 4, D, "└─"_mz}}}},
    /* 8 */           {137, {{{42, 2, K, "─┬─────┬─"_mz}, {42, 3, D, " │ "_mz},
                            {45, 3, K, "8 *"_mz}, {48, 3, D, " │ "_mz}, {42, 4, K, "─"_mz},
                            {43, 4, D, "└──┐"_mz}, {47, 4, K, "──"_mz}, {49, 4, D, "└─"_mz}}}},
    /* 9 */           {138, {{{48, 2, K, "─┬─────┬─"_mz}, {48, 3, D, " │ "_mz},
                            {51, 3, K, "9 ("_mz}, {54, 3, D, " │ "_mz}, {48, 4, K, "─"_mz},
                            {49, 4, D, "└──┐"_mz}, {53, 4, K, "──"_mz}, {55, 4, D, "└─"_mz}}}},
    /* 0 */           {139, {{{54, 2, K, "─┬─────┬─"_mz}, {54, 3, D, " │ "_mz},
                            {57, 3, K, "0 ) │ "_mz}, {54, 4, K, "─"_mz}, {55, 4, D, "└──┐"_mz},
                            {59, 4, K, "──┴─"_mz}}}},
    /* - */           {140, {{{60, 2, K, "─┬─────┬─"_mz}, {60, 3, K, " │ - _ │ "_mz},
                            {60, 4, K, "─┴──┬──┴─"_mz}}}},
    /* = */           {141, {{{66, 2, K, "─┬─────┬─"_mz}, {66, 3, K, " │ = + │ "_mz},
                            {66, 4, K, "─┴──┬──┴─"_mz}}}},
    // Backspace is six columns wide inside: its label row closes at column 80, under its corners.
    /* Backspace */   {142, {{{72, 2, K, "─┬──────┐"_mz}, {72, 3, K, " │  BS  │"_mz},
                            {72, 4, K, "─┴──┬───┘"_mz}}}},
    /* Q */           {144, {{{3, 4, K, "─┬──"_mz}, {7, 4, D, "└──┐"_mz}, {11, 4, K, "─"_mz},
                            {3, 5, K, " │  Q  "_mz}, {10, 5, D, "│ "_mz}, {3, 6, K, " └─"_mz},
                            {6, 6, O, "┌───"_mz}, {10, 6, D, "└─"_mz}}}},
    /* W */           {145, {{{9, 4, D, "─┐"_mz}, {11, 4, K, "──"_mz}, {13, 4, D, "└──┐"_mz},
                            {17, 4, K, "─"_mz}, {9, 5, D, " │ "_mz}, {12, 5, K, " W "_mz},
                            {15, 5, D, " │ "_mz}, {9, 6, O, "─"_mz}, {10, 6, D, "└─┐"_mz},
                            {13, 6, O, "───"_mz}, {16, 6, D, "└─"_mz}}}},
    /* E */           {146, {{{15, 4, D, "─┐"_mz}, {17, 4, K, "──"_mz}, {19, 4, D, "└──┐"_mz},
                            {23, 4, K, "─"_mz}, {15, 5, D, " │ "_mz}, {18, 5, K, " E "_mz},
                            {21, 5, D, " │ "_mz}, {15, 6, O, "─"_mz}, {16, 6, D, "└─┐"_mz},
                            {19, 6, O, "───"_mz}, {22, 6, D, "└─"_mz}}}},
    /* R */           {147, {{{21, 4, D, "─┐"_mz}, {23, 4, K, "──┴──┬─"_mz}, {21, 5, D, " │"_mz},
                            {23, 5, K, "  R  │ "_mz}, {21, 6, O, "─"_mz}, {22, 6, D, "└─┐"_mz},
                            {25, 6, O, "─────"_mz}}}},
    /* T */           {148, {{{27, 4, K, "─┬──┴──"_mz}, {34, 4, D, "┌─"_mz},
                            {27, 5, K, " │  T "_mz}, {33, 5, D, " │ "_mz}, {27, 6, O, "───┐"_mz},
                            {31, 6, K, "───"_mz}, {34, 6, D, "└─"_mz}}}},
    /* Y */           {149, {{{33, 4, K, "─"_mz}, {34, 4, D, "┌──┘"_mz}, {38, 4, K, "──┬─"_mz},
                            {33, 5, D, " │"_mz}, {35, 5, K, "  Y  │ "_mz}, {33, 6, K, "─"_mz},
                            {34, 6, D, "└─┐"_mz}, {37, 6, K, "───┴─"_mz}}}},
    /* U */           {150, {{{39, 4, K, "─┬──"_mz}, {43, 4, D, "└──┐"_mz}, {47, 4, K, "─"_mz},
                            {39, 5, K, " │  U  "_mz}, {46, 5, D, "│ "_mz}, {39, 6, K, "─┴─"_mz},
                            {42, 6, O, "┌───"_mz}, {46, 6, D, "└─"_mz}}}},
    /* I */           {151, {{{45, 4, D, "─┐"_mz}, {47, 4, K, "──"_mz}, {49, 4, D, "└──┐"_mz},
                            {53, 4, K, "─"_mz}, {45, 5, D, " │ "_mz}, {48, 5, K, " I "_mz},
                            {51, 5, D, " │ "_mz}, {45, 6, O, "─"_mz}, {46, 6, D, "└─┐"_mz},
                            {49, 6, O, "───"_mz}, {52, 6, D, "└─"_mz}}}},
    /* O */           {152, {{{51, 4, D, "─┐"_mz}, {53, 4, K, "──"_mz}, {55, 4, D, "└──┐"_mz},
                            {59, 4, K, "─"_mz}, {51, 5, D, " │ "_mz}, {54, 5, K, " O "_mz},
                            {57, 5, D, " │ "_mz}, {51, 6, O, "─"_mz}, {52, 6, D, "└─┐"_mz},
                            {55, 6, O, "───"_mz}, {58, 6, D, "└─"_mz}}}},
    /* P */           {153, {{{57, 4, D, "─┐"_mz}, {59, 4, K, "──┴──┬─"_mz}, {57, 5, D, " │"_mz},
                            {59, 5, K, "  P  │ "_mz}, {57, 6, O, "─"_mz}, {58, 6, D, "└─┐"_mz},
                            {61, 6, O, "─────"_mz}}}},
    /* [ */           {154, {{{63, 4, K, "─┬──┴──┬─"_mz}, {63, 5, K, " │ [ { │ "_mz},
                            {63, 6, O, "───┐"_mz}, {67, 6, K, "───┴─"_mz}}}},
    /* ] */           {155, {{{69, 4, K, "─┬──┴──┬─"_mz}, {69, 5, K, " │ ] } │ "_mz},
                            {69, 6, K, "─┴─┬───┴─"_mz}}}},
    /* Enter */       {156, {{{71, 6, K, "─┬───┴───┐"_mz}, {71, 7, K, " │ Enter │"_mz},
                            {71, 8, K, "─┴────┬──┘"_mz}}}},
    /* A */           {158, {{{5, 6, K, "─"_mz}, {6, 6, O, "┌───"_mz}, {10, 6, D, "└─┐"_mz},
                            {13, 6, O, "─"_mz}, {5, 7, O, " │ "_mz}, {8, 7, K, " A "_mz},
                            {11, 7, D, " │ "_mz}, {5, 8, K, "─"_mz}, {6, 8, O, "└─────"_mz},
                            {12, 8, D, "└─"_mz}}}},
    /* S */           {159, {{{11, 6, D, "─┐"_mz}, {13, 6, O, "───"_mz}, {16, 6, D, "└─┐"_mz},
                            {19, 6, O, "─"_mz}, {11, 7, D, " │ "_mz}, {14, 7, K, " S "_mz},
                            {17, 7, D, " │ "_mz}, {11, 8, O, "─"_mz}, {12, 8, D, "└──┐"_mz},
                            {16, 8, O, "──"_mz}, {18, 8, D, "└─"_mz}}}},
    /* D */           {160, {{{17, 6, D, "─┐"_mz}, {19, 6, O, "───"_mz}, {22, 6, D, "└─┐"_mz},
                            {25, 6, O, "─"_mz}, {17, 7, D, " │ "_mz}, {20, 7, K, " D "_mz},
                            {23, 7, D, " │ "_mz}, {17, 8, O, "─"_mz}, {18, 8, D, "└──┐"_mz},
                            {22, 8, O, "──"_mz}, {24, 8, D, "└─"_mz}}}},
    /* F */           {161, {{{23, 6, D, "─┐"_mz}, {25, 6, O, "─────┐"_mz}, {31, 6, K, "─"_mz},
                            {23, 7, D, " │ "_mz}, {26, 7, K, " F "_mz}, {29, 7, O, " │ "_mz},
                            {23, 8, O, "─"_mz}, {24, 8, D, "└──┐"_mz}, {28, 8, O, "──┘"_mz},
                            {31, 8, K, "─"_mz}}}},
    /* G */           {162, {{{29, 6, O, "─┐"_mz}, {31, 6, K, "───"_mz}, {34, 6, D, "└─┐"_mz},
                            {37, 6, K, "─"_mz}, {29, 7, O, " │ "_mz}, {32, 7, K, " G "_mz},
                            {35, 7, D, " │ "_mz}, {29, 8, O, "─┘"_mz}, {31, 8, K, "──┬──"_mz},
                            {36, 8, D, "└─"_mz}}}},
    /* H */           {163, {{{35, 6, D, "─┐"_mz}, {37, 6, K, "───┴─"_mz}, {42, 6, O, "┌─"_mz},
                            {35, 7, D, " │ "_mz}, {38, 7, K, " H "_mz}, {41, 7, O, " │ "_mz},
                            {35, 8, K, "─"_mz}, {36, 8, D, "└──┐"_mz}, {40, 8, K, "──"_mz},
                            {42, 8, O, "└─"_mz}}}},
    /* J */           {164, {{{41, 6, K, "─"_mz}, {42, 6, O, "┌───"_mz}, {46, 6, D, "└─┐"_mz},
                            {49, 6, O, "─"_mz}, {41, 7, O, " │ "_mz}, {44, 7, K, " J "_mz},
                            {47, 7, D, " │ "_mz}, {41, 8, K, "─"_mz}, {42, 8, O, "└─────"_mz},
                            {48, 8, D, "└─"_mz}}}},
    /* K */           {165, {{{47, 6, D, "─┐"_mz}, {49, 6, O, "───"_mz}, {52, 6, D, "└─┐"_mz},
                            {55, 6, O, "─"_mz}, {47, 7, D, " │ "_mz}, {50, 7, K, " K "_mz},
                            {53, 7, D, " │ "_mz}, {47, 8, O, "─"_mz}, {48, 8, D, "└──┐"_mz},
                            {52, 8, O, "──"_mz}, {54, 8, D, "└─"_mz}}}},
    /* L */           {166, {{{53, 6, D, "─┐"_mz}, {55, 6, O, "───"_mz}, {58, 6, D, "└─┐"_mz},
                            {61, 6, O, "─"_mz}, {53, 7, D, " │ "_mz}, {56, 7, K, " L "_mz},
                            {59, 7, D, " │ "_mz}, {53, 8, O, "─"_mz}, {54, 8, D, "└──┐"_mz},
                            {58, 8, O, "──"_mz}, {60, 8, D, "└─"_mz}}}},
    /* ; */           {167, {{{59, 6, D, "─┐"_mz}, {61, 6, O, "─────┐"_mz}, {67, 6, K, "─"_mz},
                            {59, 7, D, " │ "_mz}, {62, 7, K, "; :"_mz}, {65, 7, O, " │ "_mz},
                            {59, 8, O, "─"_mz}, {60, 8, D, "└──┐"_mz}, {64, 8, O, "──┘"_mz},
                            {67, 8, K, "─"_mz}}}},
    /* ' */           {168, {{{65, 6, O, "─┐"_mz}, {67, 6, K, "───┴─┬─"_mz}, {65, 7, O, " │"_mz},
                            {67, 7, K, " ' \" │ "_mz}, {65, 8, O, "─┘"_mz},
                            {67, 8, K, "──┬──┴─"_mz}}}},
    /* Z */           {172, {{{8, 8, O, "────"_mz}, {12, 8, D, "└──┐"_mz}, {16, 8, O, "─"_mz},
                            {8, 9, K, " │  Z  "_mz}, {15, 9, D, "│ "_mz},
                            {8, 10, K, "─┴─┬───┴─"_mz}}}},
    /* X */           {173, {{{14, 8, D, "─┐"_mz}, {16, 8, O, "──"_mz}, {18, 8, D, "└──┐"_mz},
                            {22, 8, O, "─"_mz}, {14, 9, D, " │ "_mz}, {17, 9, K, " X "_mz},
                            {20, 9, D, " │ "_mz}, {14, 10, K, "─┴───┬─┴─"_mz}}}},
    /* C */           {174, {{{20, 8, D, "─┐"_mz}, {22, 8, O, "──"_mz}, {24, 8, D, "└──┐"_mz},
                            {28, 8, O, "─"_mz}, {20, 9, D, " │ "_mz}, {23, 9, K, " C "_mz},
                            {26, 9, D, " │ "_mz}, {20, 10, K, "─┴─────┴─"_mz}}}},
    /* V */           {175, {{{26, 8, D, "─┐"_mz}, {28, 8, O, "──┘"_mz}, {31, 8, K, "──┬─"_mz},
                            {26, 9, D, " │"_mz}, {28, 9, K, "  V  │ "_mz},
                            {26, 10, K, "─┴─────┴─"_mz}}}},
    /* B */           {176, {{{32, 8, K, "─┬──"_mz}, {36, 8, D, "└──┐"_mz}, {40, 8, K, "─"_mz},
                            {32, 9, K, " │  B  "_mz}, {39, 9, D, "│ "_mz},
                            {32, 10, K, "─┴─────┴─"_mz}}}},
    /* N */           {177, {{{38, 8, D, "─┐"_mz}, {40, 8, K, "──"_mz}, {42, 8, O, "└────"_mz},
                            {38, 9, D, " │"_mz}, {40, 9, K, "  N  │ "_mz},
                            {38, 10, K, "─┴─────┴─"_mz}}}},
    /* M */           {178, {{{44, 8, O, "────"_mz}, {48, 8, D, "└──┐"_mz}, {52, 8, O, "─"_mz},
                            {44, 9, K, " │  M  "_mz}, {51, 9, D, "│ "_mz},
                            {44, 10, K, "─┴─────┴─"_mz}}}},
    /* , */           {179, {{{50, 8, D, "─┐"_mz}, {52, 8, O, "──"_mz}, {54, 8, D, "└──┐"_mz},
                            {58, 8, O, "─"_mz}, {50, 9, D, " │ "_mz}, {53, 9, K, ", <"_mz},
                            {56, 9, D, " │ "_mz}, {50, 10, K, "─┴─────┴─"_mz}}}},
    /* . */           {180, {{{56, 8, D, "─┐"_mz}, {58, 8, O, "──"_mz}, {60, 8, D, "└──┐"_mz},
                            {64, 8, O, "─"_mz}, {56, 9, D, " │ "_mz}, {59, 9, K, ". >"_mz},
                            {62, 9, D, " │ "_mz}, {56, 10, K, "─┴───┬─┴─"_mz}}}},
    /* / */           {181, {{{62, 8, D, "─┐"_mz}, {64, 8, O, "──┘"_mz}, {67, 8, K, "──┬─"_mz},
                            {62, 9, D, " │ "_mz}, {65, 9, K, "/ ? │ "_mz},
                            {62, 10, K, "─┴─────┼─"_mz}}}},
    /* Space */       {185, {{{18, 10, K, "─┬─┴─────┴─────┴─────┴─────┴─────┴─────┴───┬─"_mz},
                            {18, 11, K, " │                  Space                  │ "_mz},
                            {18, 12, K, "─┴─────────────────────────────────────────┴─"_mz}}}},
};

// The Shift and Alt keys by ModifierCode.
constexpr NormalDrawing kNormalModifierKeys[] = {
    /* left Shift */  {130, {{{1, 8, K, "┌────"_mz}, {6, 8, O, "└────"_mz},
                            {1, 9, K, "│ Shift │ "_mz}, {1, 10, K, "└───────┴─"_mz}}}},
    /* right Shift */ {131, {{{68, 8, K, "─┬──┴────┬─"_mz}, {68, 9, K, " │ Shift │ "_mz},
                            {68, 10, K, "─┼───────┘ "_mz}}}},
    /* left Alt */    {132, {{{10, 10, K, "─┬───┴───┬─"_mz}, {10, 11, K, " │  Alt  │ "_mz},
                            {10, 12, K, " └───────┴─"_mz}}}},
    /* right Alt */   {133, {{{60, 10, K, "─┬─┴─────┼─"_mz}, {60, 11, K, " │  Alt  │ "_mz},
                            {60, 12, K, "─┴───────┘ "_mz}}}},
};

// Searches the table from its start and draws the first entry with the given code. For 130 in
// kNormalKeys it writes the five pieces of key 1 and stops at the sixth, which is empty. The
// search does not rely on the ascending order of the entries. The colours and the cursor are not
// put back afterwards, so a caller that goes on writing has to set its own.
bool DrawFrom(std::span<const NormalDrawing> drawings, std::uint8_t code) {
  for (const NormalDrawing& drawing : drawings) {
    if (drawing.code != code) continue;
    for (const PictureWrite& write : drawing.writes) {
      // Ends the key at the first unused slot; without this, each unused slot would still set the
      // colours and send the cursor to column 0, row 0. An empty piece in the middle of a list
      // would hide all pieces after it. A key that fills all eleven slots, such as S, has no such
      // mark and ends with the array.
      if (write.text.empty()) break;
      // Colours and position are set anew for each piece, since the next one may have another
      // pair, another row or both.
      SetColours(ElementOf(write.pair));
      GoTo(write.column, write.row);
      Write(write.text);
    }
    return true;
  }
  // No entry has this code: neither the screen, the colours nor the cursor has been touched.
  return false;
}

}  // namespace

// Shift and Alt cannot be drawn by their release codes: left Shift, scan code 42, gives 170, which
// has no entry here, so the result is false.
bool DrawNormalKey(std::uint8_t releaseCode) { return DrawFrom(kNormalKeys, releaseCode); }

// The codes of this table also occur in the other one, so a mix-up of the two functions is not
// reported: 131 draws right Shift here but key 2 in DrawNormalKey, and both return true.
bool DrawNormalModifierKey(std::uint8_t modifierCode) {
  return DrawFrom(kNormalModifierKeys, modifierCode);
}

// Where two drawings overlap, the later one stays on the screen. The characters agree, but a blank
// can change its pair: column 6 of row 3 is written with K by key 1 and then with D by key 2.
// Keeping the order of the calls keeps the picture the same each time. Of the 52 codes in the
// loop, 47 have an entry in kNormalKeys; 143, 157, 169, 170 and 171 have none.
void DrawKeyboard() {
  // 130..181 spans the digit row to the lower letter row; the numbers between the rows
  // (Tab, Ctrl, the key left of 1 and so on) have no drawing and draw nothing.
  for (int code = 130; code <= 181; ++code) ShowKey({}, static_cast<std::uint8_t>(code), 0);
  // Space has the release code 185 (57 + 128), beyond the end of the loop, and so needs a call of
  // its own. The Shifts and Alts go along as a modifier list, because their codes 130 to 133 would
  // name the keys 1 to 4 if passed as the key.
  ShowKey(ModifierList{kLeftShift, kRightShift, kLeftAlt, kRightAlt}, ReleaseCodeOf(pc::scan::kSpace), 0);
}

}  // namespace tasto
