/*
 * Runs the screen on which the user edits the colour pairs of the screen's elements, sorted into
 * five groups. The constructor copies the pairs out of Settings, the arrow keys and M change only
 * these copies, and accepting writes them all back. The keyboard group is the exception: its
 * preview has to put the working pairs into Settings, so their old values are saved first and
 * restored when the user gives up. Every change follows one order: draw the old choice plain,
 * change the state, draw the new choice highlighted, which also refreshes the preview.
 */
#include "config/colour_settings.h"
#include "pc/key_codes.h"
#include "run/run_state.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "config/settings_keys.h"
#include "keyboard/key_highlight.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

using E = ScreenElement;

// One element of a group: its label as displayed and the pair being edited for it.
struct ColourItem {
  std::string label;  // 60 characters; all blanks in a slot past the group's elements
  ColourPair pair;
  ScreenElement element;
};

// A group with its working copies. Slots past count stay blank, so that drawing all five rows
// wipes the labels of a longer group shown before.
struct ColourGroup {
  std::string name;  // 24 characters
  std::array<ColourItem, 5> items;
  int count;
  int current;  // 1..count; kept while the screen is open
};

// Only the first count entries of elements are meant; the rest are zero, which is no valid
// element, since the label and mono tables are indexed by element - 1.
struct GroupDefinition {
  std::string_view name;
  int count;
  std::array<ScreenElement, 5> elements;
};
// The order is relied on elsewhere: DrawPreview picks its picture by the group's number from 1 and
// takes pairs by an element's place within its group.
constexpr std::array<GroupDefinition, 5> kGroups = {{
    {"Tło"_mz,                    2, {E::KolorTla, E::KolorPodpowiedzi}},
    {"Menu"_mz,                   2, {E::KolorMenu, E::KolorBelki}},
    {"Teksty informacyjne"_mz,    1, {E::KolorTekstu}},
    {"Rysunek klawiatury"_mz,     5, {E::KolorKlawiszy, E::KolorLiniiObrysowujacejKlawiszeBazowe,
                                      E::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty,
                                      E::KolorKlawiszaKtoryNalezyNacisnac,
                                      E::KolorBlednieNacisnietegoKlawisza}},
    {"Tekst do przepisywania"_mz, 3, {E::KolorTekstuDoPrzepisywaniaPodczasNauki,
                                      E::KolorStrzaleczkiWskazujacejAktualnaLitere,
                                      E::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere}},
}};
// Counted from 1, as group_ is; the group's index in groups_ is 3.
constexpr int kKeyboardGroup = 4;

// The keyboard picture draws in the colours of Settings, so previewing group 4 puts its
// working pairs there; these are the pairs Esc puts back.
constexpr std::array<ScreenElement, 5> kKeyboardElements = {
    E::KolorKlawiszy, E::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty,
    E::KolorKlawiszaKtoryNalezyNacisnac, E::KolorLiniiObrysowujacejKlawiszeBazowe,
    E::KolorBlednieNacisnietegoKlawisza};

constexpr std::string_view kHint =
    "  ←↑↓→ - przesuń     Enter - akceptacja     Esc - rezygnacja     M - mono"_mz;

// The preview's banner, four rows of 28 cells.
constexpr std::array<std::string_view, 4> kTastBanner = {
    " ▀▀█▀▀  ▄▀▀▀▄  ▄▀▀▀▀  ▀▀█▀▀ "_mz,
    "   █    █   █  ▀▄▄▄     █   "_mz,
    "   █    █▀▀▀█      █    █   "_mz,
    "   ▀    ▀   ▀  ▀▀▀▀     ▀   "_mz,
};
// size() counts bytes, so this holds only because _mz makes each block character a single byte;
// bytes and screen cells are then the same number.
static_assert(kTastBanner[0].size() == 28 && kTastBanner[1].size() == 28 &&
              kTastBanner[2].size() == 28 && kTastBanner[3].size() == 28);

constexpr std::uint8_t kMarkLeft = 175, kMarkRight = 174;  // » «
constexpr int kFirstSampleRow = 7;                          // colour c is on row 7 + c

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Builds one string from views and temporaries; the temporaries in a call live until the call's
// full expression ends, so the views stay valid while they are copied.
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

// One blank, the text, then blanks up to exactly width; a longer text is cut. "Menu" at 24 becomes
// a blank, 4 letters and 19 blanks. The fixed width lets a label overwrite any earlier one
// completely.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(" ");
  out += text;
  out.resize(width, ' ');
  return out;
}

class ColourScreen {
 public:
  ColourScreen();
  void Run();

 private:
  // Group and element numbers count from 1, array indices from 0. The reference is to the working
  // copy, so changes through it last until the screen closes.
  ColourGroup& Group() { return groups_[group_ - 1]; }
  ColourItem& Item() { return Group().items[Group().current - 1]; }

  void Plain() { SetColours(E::KolorMenu); }
  void Highlighted() { SetColours(E::KolorBelki); }
  void DrawBoxes();
  void DrawHeader(int column, bool highlighted);
  void DrawGroup(int group, bool highlighted);
  void DrawElement(int element, bool highlighted);
  void DrawForegroundMark(int colour, bool highlighted);
  void DrawBackgroundMark(int colour, bool highlighted);
  void DrawMarkPair(int left_column, int colour, bool highlighted);
  void DrawPreview();
  void DrawKeyboardPreview();
  void Move(int step);

  std::array<ColourGroup, 5> groups_;
  // In the order of kKeyboardElements, which differs from the group's own order, so it must be
  // restored through that same table.
  std::array<ColourPair, 5> saved_keyboard_;
  int active_ = 1;  // 1 groups, 2 elements, 3 foreground, 4 background
  int group_ = 1;
};

ColourScreen::ColourScreen() {
  // Has to happen before the first keyboard preview, which overwrites these pairs in Settings.
  for (std::size_t i = 0; i < kKeyboardElements.size(); ++i)
    saved_keyboard_[i] = TheRun().settings[kKeyboardElements[i]];
  for (int g = 0; g < 5; ++g) {
    const GroupDefinition& definition = kGroups[g];
    ColourGroup& group = groups_[g];
    group.name = ConvertText(Padded(definition.name, 24));
    group.count = definition.count;
    group.current = 1;
    for (int e = 0; e < 5; ++e) {
      ColourItem& item = group.items[e];
      if (e < definition.count) {
        item.element = definition.elements[e];
        item.label = ConvertText(Padded(kScreenElements[static_cast<int>(item.element) - 1].label, 60));
        item.pair = TheRun().settings[item.element];
      } else {
        // A blank slot gets a valid element merely as a filler; the loops that store pairs stop at
        // count.
        item.element = definition.elements[0];
        item.label.assign(60, ' ');
        item.pair = {};
      }
    }
  }
}

void ColourScreen::DrawBoxes() {
  SetColours(E::KolorTla);
  GoTo(1, 4);
  // The single GoTo serves all 21 rows: each write of 80 cells leaves the cursor at the start of
  // the next row.
  for (int row = 4; row <= 24; ++row) Write(std::string(80, ' '));

  Plain();
  GoTo(1, 8);
  Write(Join({" ╔"_mz, Repeat("═"_mz, 24), "╗ "_mz}));
  for (int k = 0; k < 5; ++k) {
    GoTo(1, 9 + k);
    Write(Join({" ║"_mz, groups_[k].name, "║ "_mz}));
  }
  GoTo(1, 14);
  Write(Join({" ╚"_mz, Repeat("═"_mz, 24), "╝ "_mz}));

  GoTo(1, 17);
  Write(Join({" ┌"_mz, Repeat("─"_mz, 60), "┐ "_mz}));
  for (int k = 0; k < 5; ++k) {
    GoTo(1, 18 + k);
    Write(Join({" │"_mz, groups_[0].items[k].label, "│ "_mz}));
  }
  GoTo(1, 23);
  Write(Join({" └"_mz, Repeat("─"_mz, 60), "┘ "_mz}));

  GoTo(66, 6);
  Write(" ┌─────┬─────┐ "_mz);
  for (int row = 7; row <= 14; ++row) {
    GoTo(66, row);
    Write(" │     │     │ "_mz);
  }
  GoTo(66, 15);
  Write(" │     ├─────┘ "_mz);
  for (int row = 16; row <= 22; ++row) {
    GoTo(66, row);
    Write(" │     │ "_mz);
  }
  GoTo(66, 23);
  Write(" └─────┘ "_mz);

  // The samples keep the box's background, so a colour equal to it does not show.
  for (int c = 0; c < 16; ++c) {
    // The sample takes columns 69 to 71, leaving 68 and 72 free for the marks; colour 15 lands on
    // row 22, the last inside the box.
    GoTo(69, kFirstSampleRow + c);
    SetForeground(static_cast<std::uint8_t>(c));
    Write("███"_mz);
  }
  for (int c = 0; c < 8; ++c) {
    GoTo(75, kFirstSampleRow + c);
    SetForeground(static_cast<std::uint8_t>(c));
    Write("███"_mz);
  }

  // The inside of the frame is 30 cells wide from column 32. The preview draws in columns 33 to
  // 60, so a blank column remains on either side.
  SetColours(E::KolorTla);
  GoTo(30, 2);
  Write("           ┌──────────┐           "_mz);
  GoTo(30, 3);
  Write(Join({" ┌─────────┤"_mz, std::string(10, ' '), "├─────────┐ "_mz}));
  GoTo(30, 4);
  Write(" │         └──────────┘         │ "_mz);
  for (int row = 5; row <= 10; ++row) {
    GoTo(30, row);
    Write(Join({" │"_mz, std::string(30, ' '), "│ "_mz}));
  }
  GoTo(30, 11);
  Write(Join({" └"_mz, Repeat("─"_mz, 30), "┘ "_mz}));
}

// Columns are numbered as in active_. The headings of 3 and 4 share cells 73 and 74, so the one
// being left must be drawn plain before the new one is highlighted.
void ColourScreen::DrawHeader(int column, bool highlighted) {
  if (highlighted)
    Highlighted();
  else
    Plain();
  switch (column) {
    case 1:
      GoTo(1, 7);
      Write("           Grupa            ");
      break;
    case 2:
      GoTo(1, 16);
      Write("                            Element                             ");
      break;
    case 3:
      GoTo(66, 5);
      Write("  znaki  ");
      break;
    case 4:
      GoTo(73, 5);
      Write("  t");
      WriteChar(ConvertChar(static_cast<std::uint8_t>("ł"_mz[0])));
      Write("o   ");
      break;
  }
  ParkCursor();
}

// Must be called while group_ equals group, because the elements come from Group(). Highlighting
// redraws all five element rows plain first and the current one last; otherwise a plain element
// with the same colour would erase the current one's marks.
void ColourScreen::DrawGroup(int group, bool highlighted) {
  if (highlighted)
    Highlighted();
  else
    Plain();
  GoTo(3, 8 + group);
  Write(groups_[group - 1].name);
  if (highlighted)
    for (int e = 1; e <= 5; ++e) DrawElement(e, false);
  DrawElement(Group().current, highlighted);
}

void ColourScreen::DrawElement(int element, bool highlighted) {
  const ColourItem& item = Group().items[element - 1];
  if (highlighted)
    Highlighted();
  else
    Plain();
  GoTo(3, 17 + element);
  Write(item.label);
  // Padded puts a blank at index 0, so index 1 is the label's first letter; a blank there means an
  // empty slot, whose pair stands for nothing.
  if (item.label[1] != ' ') {
    DrawForegroundMark(item.pair.znaki, highlighted);
    DrawBackgroundMark(item.pair.tlo, highlighted);
  }
  DrawPreview();
}

void ColourScreen::DrawForegroundMark(int colour, bool highlighted) {
  DrawMarkPair(68, colour, highlighted);
}

void ColourScreen::DrawBackgroundMark(int colour, bool highlighted) {
  DrawMarkPair(74, colour, highlighted);
}

// Brackets a colour's sample with two marks, or erases them. Background 7, for example, is on row
// 14 with marks in columns 74 and 78.
void ColourScreen::DrawMarkPair(int left_column, int colour, bool highlighted) {
  const int row = kFirstSampleRow + colour;
  if (highlighted)
    Highlighted();
  else
    Plain();
  GoTo(left_column, row);
  WriteChar(highlighted ? kMarkLeft : ' ');
  GoTo(left_column + 4, row);
  WriteChar(highlighted ? kMarkRight : ' ');
  // Callers store the new colour before drawing its mark highlighted, so the preview already shows
  // it; erasing a mark needs no redraw.
  if (highlighted) DrawPreview();
  ParkCursor();
}

void ColourScreen::DrawPreview() {
  const ColourGroup& group = Group();
  const auto pair_of = [&](int element) { return group.items[element - 1].pair; };
  const auto at = [](int column, int row, std::string_view text) {
    GoTo(column, row);
    Write(text);
  };

  // The word fills the ten cells from column 42, the gap left in the frame's top.
  SetColours(Item().pair);
  GoTo(42, 3);
  Write(" Przyk");
  WriteChar(ConvertChar(static_cast<std::uint8_t>("ł"_mz[0])));
  Write("ad ");

  // Wipes the last picture, since several cases below write only some of the rows.
  SetColours(E::KolorTla);
  for (int row = 5; row <= 10; ++row) at(33, row, std::string(28, ' '));

  switch (group_) {
    case 1:
      if (group.current == 1) {
        SetColours(pair_of(1));
        at(33, 5, "      Tastopisarz 1.0       ");
        at(33, 6, std::string(28, ' '));
        for (int r = 0; r < 4; ++r) at(33, 7 + r, kTastBanner[r]);
      } else {
        SetColours(pair_of(2));
        at(33, 7, "  Esc  -  rezygnacja, menu  ");
      }
      break;
    case 2:
      // A miniature of the menu bar with a pull-down, whichever element is current.
      SetColours(pair_of(1));
      at(33, 5, " ");
      at(46, 5, "  Poziom II    ");
      at(34, 6, "┌─────────────────────────┐"_mz);
      at(34, 7, "│ Lekcja 1   (ASDF+Space) │"_mz);
      at(34, 8, "│"_mz);
      at(60, 8, "│"_mz);
      at(34, 9, "│ Lekcja 3   (EI)         │"_mz);
      at(34, 10, "│ Lekcja 4   (RU)         │"_mz);
      SetColours(pair_of(2));
      // The second pair fills the gaps left above: columns 34 to 45 of row 5 and 35 to 59 of row
      // 8.
      at(34, 5, "  Poziom I  ");
      at(35, 8, " Lekcja 2   (JKL;)       ");
      break;
    case 3:
      SetColours(pair_of(1));
      at(33, 5, "          Lekcja 1          ");
      at(33, 6, "  Temat: Nauka operowania   ");
      at(33, 7, " klawiszami: A S D F Space  ");
      at(33, 8, std::string(28, ' '));
      at(33, 9, ConvertText("   Połóż lewą rękę na kla-  "_mz));
      at(33, 10, ConvertText("wiaturze, w ten sposób, aby "_mz));
      break;
    case kKeyboardGroup:
      DrawKeyboardPreview();
      break;
    case 5:
      SetColours(pair_of(1));
      at(33, 6, "  Tastopisarz to najlepszy  ");
      at(33, 9, "program do nauki pisania na ");
      SetColours(pair_of(2));
      at(46, 10, "↑"_mz);
      SetColours(pair_of(3));
      at(36, 10, "↑"_mz);
      at(40, 7, "↑"_mz);
      at(56, 7, "↑"_mz);
      break;
  }
  ParkCursor();
}

// Six keys of the keyboard picture, at their own places, which fall inside the preview.
void ColourScreen::DrawKeyboardPreview() {
  // A release code is the key's scan code plus 128: H is 35, hence 163.
  const ColourGroup& group = groups_[kKeyboardGroup - 1];
  for (int e = 0; e < group.count; ++e) TheRun().settings[group.items[e].element] = group.items[e].pair;
  // Release codes of H, J, K, N, M and the comma: the keys unlit.
  for (std::uint8_t key : {163, 164, 165, 177, 178, 179}) ShowKey({}, key, 0);
  // J is drawn again over its unlit picture only while one of the two pressed-key colours is being
  // edited.
  if (group.items[group.current - 1].element == E::KolorKlawiszaKtoryNalezyNacisnac)
    ShowKey({}, pc::scan::kJ, 1);
  else if (group.items[group.current - 1].element == E::KolorBlednieNacisnietegoKlawisza)
    ShowKey({}, pc::scan::kJ, 11);
}

// Up (-1) or Down (+1) in the active column.
void ColourScreen::Move(int step) {
  // Adding count first keeps a step up from 0 out of the negatives: group 1 gives (-1 + 5) % 5 =
  // 4, which is group 5.
  const auto wrap = [](int value, int count) { return (value + count) % count; };
  ColourPair& pair = Item().pair;
  switch (active_) {
    case 1:
      DrawGroup(group_, false);
      group_ = wrap(group_ - 1 + step, 5) + 1;
      DrawGroup(group_, true);
      break;
    case 2:
      DrawElement(Group().current, false);
      Group().current = wrap(Group().current - 1 + step, Group().count) + 1;
      DrawElement(Group().current, true);
      break;
    case 3:
      DrawForegroundMark(pair.znaki, false);
      pair.znaki = static_cast<std::uint8_t>(wrap(pair.znaki + step, 16));
      DrawForegroundMark(pair.znaki, true);
      break;
    case 4:
      DrawBackgroundMark(pair.tlo, false);
      // Backgrounds wrap at 8, matching the eight samples in their box, while character colours
      // wrap at 16.
      pair.tlo = static_cast<std::uint8_t>(wrap(pair.tlo + step, 8));
      DrawBackgroundMark(pair.tlo, true);
      break;
  }
}

void ColourScreen::Run() {
  ShowHint(ConvertText(kHint));
  DrawBoxes();
  DrawGroup(1, true);
  for (int column = 1; column <= 4; ++column) DrawHeader(column, column == active_);

  // The handler returns true for a key it has dealt with and false for any other, which it leaves
  // to RunSettingsKeys.
  const bool accepted = RunSettingsKeys([this](KeyCode key) {
    const auto [ch, code] = key;
    if (ch == pc::chr::kExtended && (code == pc::scan::kUp || code == pc::scan::kDown)) {
      Move(code == pc::scan::kUp ? -1 : 1);
    } else if (ch == pc::chr::kExtended && (code == pc::scan::kLeft || code == pc::scan::kRight)) {
      DrawHeader(active_, false);
      // Left adds 3 instead of subtracting 1, the same modulo 4: column 1 goes to 4, and Right
      // takes 4 back to 1.
      active_ = (active_ - 1 + (code == pc::scan::kLeft ? 3 : 1)) % 4 + 1;
      DrawHeader(active_, true);
    } else if (ch == 'M' || ch == 'm') {
      // The old marks must go before the pairs change, for afterwards their rows are no longer
      // known.
      DrawForegroundMark(Item().pair.znaki, false);
      DrawBackgroundMark(Item().pair.tlo, false);
      // Covers every group, not just the one shown, but still only the working copies, so Esc
      // undoes it too.
      for (ColourGroup& group : groups_)
        for (int e = 0; e < group.count; ++e)
          group.items[e].pair = MonoColours[static_cast<int>(group.items[e].element) - 1];
      DrawGroup(group_, true);
    } else {
      return false;
    }
    return true;
  });
  if (accepted) {
    for (const ColourGroup& group : groups_)
      for (int e = 0; e < group.count; ++e) TheRun().settings[group.items[e].element] = group.items[e].pair;
  } else {
    // Only the keyboard pairs can have changed in Settings; the other groups' edits vanish with
    // the working copies.
    for (std::size_t i = 0; i < kKeyboardElements.size(); ++i)
      TheRun().settings[kKeyboardElements[i]] = saved_keyboard_[i];
  }
  // Comes last, once Settings holds its final pairs.
  DrawFrame(true);
}

}  // namespace

// A new object each time, so the screen opens on group 1 with the pairs currently in Settings.
void ColourSettingsScreen() { ColourScreen().Run(); }

}  // namespace tasto
