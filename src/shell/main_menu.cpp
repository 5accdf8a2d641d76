#include "shell/main_menu.h"

#include <span>
#include <string>
#include <string_view>

#include "pc/key_codes.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

constexpr std::string_view kLevel1[] = {
    "Lekcja 1   (ASDF+Space)"_mz, "Lekcja 2   (JKL;)"_mz,     "Lekcja 3   (EI)"_mz,
    "Lekcja 4   (RU)"_mz,         "Lekcja 5   (WO)"_mz,       "Lekcja 6   (QP)"_mz,
    "Lekcja 7   (TY)"_mz,         "Lekcja 8   (GH)"_mz,       "Lekcja 9   (C,)"_mz,
    "Lekcja 10  (VM)"_mz,         "Lekcja 11  (X.)"_mz,       "Lekcja 12  (Z/)"_mz,
    "Lekcja 13  (BN)"_mz,         "Lekcja 14  ('+Enter)"_mz,  "Lekcja 15  ([])"_mz,
    "Lekcja 16  (38)"_mz,         "Lekcja 17  (47)"_mz,       "Lekcja 18  (1290)"_mz,
    "Lekcja 19  (5-)"_mz,         "Lekcja 20  (6=)"_mz,       "Lekcja 21  (Backspace)"_mz,
};
constexpr std::string_view kLevel2[] = {
    "Lekcja 22  (próba nie korzystania z podpowiedzi)"_mz,
    "Lekcja 23  (kombinacja: prawy Shift + litera)"_mz,
    "Lekcja 24  (kombinacja: lewy Shift + litera)"_mz,
    "Lekcja 25  (obydwa Shift-y, bez znakow nad cyframi)"_mz,
    "Lekcja 26  (znaki nad cyframi)"_mz,
    "Lekcja 27  (wszystkie znaki)"_mz,
    "Lekcja 28  (polskie małe litery)"_mz,
    "Lekcja 29  (polskie duże litery)"_mz,
    "Lekcja 30  (wszystkie znaki + polskie litery)"_mz,
};
constexpr std::string_view kLevel3[] = {
    "Lekcja 31  (bez podpowiedzi na klawiaturze)"_mz,
    "Lekcja 32  (krótkie wyrazy)"_mz,
    "Lekcja 33  (długie wyrazy)"_mz,
    "Lekcja 34  (zdania)"_mz,
    "Lekcja 35  (bez rysunku klawiatury)"_mz,
};
constexpr std::string_view kInformation[] = {
    "O korzystaniu z programu"_mz, "O konfigurowaniu programu"_mz, "O programie"_mz,
};
constexpr std::string_view kConfiguration[] = {
    "Dźwięk"_mz, "Kolory"_mz, "Polskie litery"_mz, "Zapisz konfigurację"_mz,
};
constexpr std::string_view kEnd[] = {"Koniec"_mz};

struct Menu {
  std::string_view title;
  int title_column;
  int box_width;
  std::span<const std::string_view> items;
};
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
  bool open_ = false;
};

// "│ item text padded │": the item's row of the box, borders included.
std::string MenuScreen::ItemLine(int item) const {
  std::string line("│ "_mz);
  line += Current().items[item - 1];
  line.resize(Current().box_width - 1, ' ');
  line += "│"_mz;
  return line;
}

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
  GoTo(column, ItemCount() + 3);
  Write(ConvertText(std::string("└"_mz) + run + std::string("┘"_mz)));
}

void MenuScreen::MarkItem(bool on) {
  if (open_) {
    SetColours(on ? ScreenElement::KolorBelki : ScreenElement::KolorMenu);
    GoTo(Current().title_column + 1, Item() + 2);
    const std::string line = ItemLine(Item());
    Write(ConvertText(std::string_view(line).substr(1, Current().box_width - 2)));
  }
  ParkCursor();
}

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
      if (open_) break;
      open_ = true;
      Show();
    } else if (ch == pc::chr::kEsc) {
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

}  // namespace tasto
