/*
 * Turns static tables into pull-down lists, reads keys until an item is confirmed, and runs what
 * that item stands for. MainMenu builds a short-lived MenuScreen around the caller's MenuState, so
 * the current menu and the item marked in each list outlast the call, while the open or closed
 * state of the list does not. The loop in Run yields a pair of numbers counted from 1, which Act
 * looks up in the same tables to find a function and its argument.
 */
#include "shell/main_menu.h"

#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "config/colour_settings.h"
#include "config/config_file.h"
#include "config/polish_settings.h"
#include "config/sound_settings.h"
#include "info/info_pages.h"
#include "info/polish_lesson_notice.h"
#include "lessons/run_lesson.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// What the chosen items do; argument is the item's own number (a lesson's, a page's).
void Lesson(int number, const RunObserver& observer) { RunLesson(number, observer); }
// The Polish-letter lessons make no sense while Polish letters cannot be shown.
void PolishLesson(int number, const RunObserver& observer) {
  if (TheRun().settings.polishMode == PolishMode::kPlainLetters)
    PolishLessonNotice();
  else
    RunLesson(number, observer);
}
void InfoPage(int page, const RunObserver&) { ShowInfoPage(page); }
void SoundSettings(int, const RunObserver&) { SoundSettingsScreen(); }
void ColourSettings(int, const RunObserver&) { ColourSettingsScreen(); }
void PolishSettings(int, const RunObserver&) { PolishSettingsScreen(); }
void SaveSettings(int, const RunObserver&) { WriteConfigFile(); }

// An item of a pull-down list: its text and what choosing it does (nothing for Koniec, which
// ends the program).
struct MenuItem {
  std::string_view text;
  void (*action)(int argument, const RunObserver& observer);
  int argument;
};

// clang-format off
const MenuItem kLevel1[] = {
    {"Lekcja 1   (ASDF+Space)"_mz, Lesson,  1}, {"Lekcja 2   (JKL;)"_mz,      Lesson,  2},
    {"Lekcja 3   (EI)"_mz,         Lesson,  3}, {"Lekcja 4   (RU)"_mz,        Lesson,  4},
    {"Lekcja 5   (WO)"_mz,         Lesson,  5}, {"Lekcja 6   (QP)"_mz,        Lesson,  6},
    {"Lekcja 7   (TY)"_mz,         Lesson,  7}, {"Lekcja 8   (GH)"_mz,        Lesson,  8},
    {"Lekcja 9   (C,)"_mz,         Lesson,  9}, {"Lekcja 10  (VM)"_mz,        Lesson, 10},
    {"Lekcja 11  (X.)"_mz,         Lesson, 11}, {"Lekcja 12  (Z/)"_mz,        Lesson, 12},
    {"Lekcja 13  (BN)"_mz,         Lesson, 13}, {"Lekcja 14  ('+Enter)"_mz,   Lesson, 14},
    {"Lekcja 15  ([])"_mz,         Lesson, 15}, {"Lekcja 16  (38)"_mz,        Lesson, 16},
    {"Lekcja 17  (47)"_mz,         Lesson, 17}, {"Lekcja 18  (1290)"_mz,      Lesson, 18},
    {"Lekcja 19  (5-)"_mz,         Lesson, 19}, {"Lekcja 20  (6=)"_mz,        Lesson, 20},
    {"Lekcja 21  (Backspace)"_mz,  Lesson, 21},
};
// The lesson number comes from the argument, not from the position: item 7 here starts lesson 28.
const MenuItem kLevel2[] = {
    {"Lekcja 22  (próba nie korzystania z podpowiedzi)"_mz,    Lesson,       22},
    {"Lekcja 23  (kombinacja: prawy Shift + litera)"_mz,       Lesson,       23},
    {"Lekcja 24  (kombinacja: lewy Shift + litera)"_mz,        Lesson,       24},
    {"Lekcja 25  (obydwa Shift-y, bez znakow nad cyframi)"_mz, Lesson,       25},
    {"Lekcja 26  (znaki nad cyframi)"_mz,                      Lesson,       26},
    {"Lekcja 27  (wszystkie znaki)"_mz,                        Lesson,       27},
    {"Lekcja 28  (polskie małe litery)"_mz,                    PolishLesson, 28},
    {"Lekcja 29  (polskie duże litery)"_mz,                    PolishLesson, 29},
    {"Lekcja 30  (wszystkie znaki + polskie litery)"_mz,       PolishLesson, 30},
};
const MenuItem kLevel3[] = {
    {"Lekcja 31  (bez podpowiedzi na klawiaturze)"_mz, Lesson, 31},
    {"Lekcja 32  (krótkie wyrazy)"_mz,                 Lesson, 32},
    {"Lekcja 33  (długie wyrazy)"_mz,                  Lesson, 33},
    {"Lekcja 34  (zdania)"_mz,                         Lesson, 34},
    {"Lekcja 35  (bez rysunku klawiatury)"_mz,         Lesson, 35},
};
const MenuItem kInformation[] = {
    {"O korzystaniu z programu"_mz,  InfoPage, 1},
    {"O konfigurowaniu programu"_mz, InfoPage, 2},
    {"O programie"_mz,               InfoPage, 3},
};
const MenuItem kConfiguration[] = {
    {"Dźwięk"_mz,              SoundSettings,  0},
    {"Kolory"_mz,              ColourSettings, 0},
    {"Polskie litery"_mz,      PolishSettings, 0},
    {"Zapisz konfigurację"_mz, SaveSettings,   0},
};
const MenuItem kEnd[] = {{"Koniec"_mz, nullptr, 0}};
// clang-format on

struct Menu {
  std::string_view title;
  // Counted from 1 and shared by the title and the left border of its box, so title_column +
  // box_width - 1 must not pass 80; Koniec ends exactly there, 71 + 10 - 1.
  int title_column;
  int box_width;
  std::span<const MenuItem> items;
};
// Each column puts a title over its own letters in kMenuBar: Informacje starts at 41 with two
// blanks, so its first letter lands on 43 in both. Run repeats the count 6 for Esc and for
// wrapping round, so a new menu must change those too.
const Menu kMenus[6] = {
    // title               column  width  items
    {"  Poziom I  ",            2,    27, kLevel1},
    {"  Poziom II  ",          14,    55, kLevel2},
    {"  Poziom III  ",         27,    47, kLevel3},
    {"  Informacje  ",         41,    35, kInformation},
    {"  Konfiguracja  ",       55,    23, kConfiguration},
    {"  Koniec  ",             71,    10, kEnd},
};

constexpr std::string_view kMenuBar =
    "   Poziom I    Poziom II    Poziom III    Informacje    Konfiguracja    Koniec  ";
static_assert(kMenuBar.size() == 80);

constexpr std::string_view kMenuHint = "  ←↑↓→ - zmiana opcji     Enter - wykonaj"_mz;


class MenuScreen {
 public:
  explicit MenuScreen(MenuState& state) : state_(state) {}
  MenuChoice Run();

 private:
  const Menu& Current() const { return kMenus[state_.current - 1]; }
  std::uint8_t& Item() { return state_.item[state_.current - 1]; }
  int ItemCount() const { return static_cast<int>(Current().items.size()); }
  std::string ItemLine(int item) const;
  void DrawTitle();
  void MarkItem(bool on);
  void Close();
  void Show() {
    DrawTitle();
    MarkItem(true);
  }

  MenuState& state_;
  // Whether the list hangs under the title. It survives a move left or right, so the neighbour's
  // list opens at once.
  bool open_ = false;
};

// "│ item text padded │": the item's row of the box, borders included.
std::string MenuScreen::ItemLine(int item) const {
  std::string line("│ "_mz);
  line += Current().items[item - 1].text;
  // One byte stands for one column here, and a text over box_width - 3 bytes is cut. Koniec in its
  // box of 10 takes 8 bytes with border and blank, is padded to 9, then closed.
  line.resize(Current().box_width - 1, ' ');
  line += "│"_mz;
  return line;
}

// With the list closed only the title is drawn. An open list is drawn with no item marked, so
// MarkItem(true) has to follow, as in Show.
void MenuScreen::DrawTitle() {
  SetColours(ScreenElement::KolorBelki);
  GoTo(Current().title_column, 1);
  Write(Current().title);
  SetColours(ScreenElement::KolorMenu);
  if (!open_) return;
  const int column = Current().title_column;
  const std::string run(Current().box_width - 2, static_cast<char>(196));  // ─
  GoTo(column, 2);
  Write(ConvertText(std::string("┌"_mz) + run + std::string("┐"_mz)));
  for (int item = 1; item <= ItemCount(); ++item) {
    GoTo(column, item + 2);
    Write(ConvertText(ItemLine(item)));
  }
  // Row 2 holds the top border and item n lies on row n + 2, so the 21 items of the first list put
  // this border on row 24.
  GoTo(column, ItemCount() + 3);
  Write(ConvertText(std::string("└"_mz) + run + std::string("┘"_mz)));
}

// Rewrites the item's row between its borders in the other colours. To unmark, call it before
// Item() changes. A closed list has no row to mark, so only the cursor is parked.
void MenuScreen::MarkItem(bool on) {
  if (open_) {
    SetColours(on ? ScreenElement::KolorBelki : ScreenElement::KolorMenu);
    GoTo(Current().title_column + 1, Item() + 2);
    const std::string line = ItemLine(Item());
    Write(ConvertText(std::string_view(line).substr(1, Current().box_width - 2)));
  }
  ParkCursor();
}

// Works on the current menu, so it has to run before state_.current changes. It leaves open_ alone
// for the Show that follows.
void MenuScreen::Close() {
  SetColours(ScreenElement::KolorMenu);
  GoTo(Current().title_column, 1);
  Write(Current().title);
  DrawFrame(false);
}

MenuChoice MenuScreen::Run() {
  open_ = false;
  DrawFrame(false);
  ShowHint(kMenuHint);
  SetColours(ScreenElement::KolorMenu);
  GoTo(1, 1);
  Write(kMenuBar);
  Show();
  for (;;) {
    const auto [ch, code] = ReadKeyCode();
    if (ch == pc::chr::kEnter) {
      // The first Enter opens the list and the second confirms, so an item is never returned from
      // a closed list.
      if (open_) break;
      open_ = true;
      Show();
    } else if (ch == pc::chr::kEsc) {
      // Esc does not leave the menu: it opens the Koniec list, where Enter still has to confirm.
      Close();
      state_.current = 6;
      open_ = true;
      Show();
    } else if (ch == pc::chr::kExtended && code == pc::scan::kUp) {
      if (!open_) continue;
      MarkItem(false);
      Item() = Item() == 1 ? ItemCount() : Item() - 1;
      MarkItem(true);
    } else if (ch == pc::chr::kExtended && code == pc::scan::kDown) {
      // On a closed list Down only opens it; the marked item stays where it was.
      if (!open_) {
        open_ = true;
        Show();
        continue;
      }
      MarkItem(false);
      Item() = Item() == ItemCount() ? 1 : Item() + 1;
      MarkItem(true);
    } else if (ch == pc::chr::kExtended && (code == pc::scan::kLeft || code == pc::scan::kRight)) {
      Close();
      if (code == pc::scan::kLeft)
        state_.current = state_.current == 1 ? 6 : state_.current - 1;
      else
        state_.current = state_.current == 6 ? 1 : state_.current + 1;
      Show();
    } else {
      Beep();
    }
  }
  DrawFrame(true);
  return {state_.current, Item()};
}

}  // namespace

MenuChoice MainMenu(MenuState& state) { return MenuScreen(state).Run(); }

bool Act(const MenuChoice& choice, const RunObserver& observer) {
  // A number outside the tables does nothing and returns true, which keeps the loop in RunProgram
  // going; only an item without an action returns false.
  if (choice.menu < 1 || choice.menu > std::ssize(kMenus)) return true;
  const std::span<const MenuItem> items = kMenus[choice.menu - 1].items;
  if (choice.item < 1 || choice.item > std::ssize(items)) return true;
  const MenuItem& item = items[choice.item - 1];
  if (!item.action) return false;
  item.action(item.argument, observer);
  return true;
}

}  // namespace tasto
