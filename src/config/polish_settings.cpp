#include "config/polish_settings.h"
#include "pc/key_codes.h"
#include "run/run_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/item_box.h"
#include "config/settings_keys.h"
#include "input/polish_font.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

constexpr std::size_t kItemWidth = 48;
struct Choice {
  std::string_view text;
  PolishMode mode;
};
constexpr std::array<Choice, 3> kChoices = {{
    {"   Emulacja programowa"_mz,                           PolishMode::kSoftwareFont},
    {"   Zainstalowane sprzętowo (na karcie Hercules) "_mz, PolishMode::kHerculesHardware},
    {"   Wersja polskawa"_mz,                               PolishMode::kPlainLetters},
}};
constexpr std::string_view kTitle = "KONFIGURACJA  -  Polskie litery"_mz;
constexpr std::string_view kHint = "  ↑↓ - przesuń     Enter - wybór     Esc - rezygnacja"_mz;


}  // namespace

void PolishSettingsScreen() {
  int current = 1;
  std::array<std::string, 3> items;
  for (int i = 0; i < 3; ++i) {
    // The mark shows the mode in force at opening and stays there while the highlight moves.
    const bool in_force = kChoices[i].mode == TheRun().settings.polishMode;
    items[i] = BoxItemText(kChoices[i].text, kItemWidth, in_force);
    if (in_force) current = i + 1;
  }
  const ItemBox box{15, items};
  DrawItemScreen(box, 25, kTitle, kHint, current);

  const bool accepted =
      RunSettingsKeys([&](KeyCode key) { return MoveInItemBox(box, current, key.ch, key.code); });
  if (!accepted) return;
  // Applied even when the mode is the one in force: the font is loaded or the text mode set
  // again.
  TheRun().settings.polishMode = kChoices[current - 1].mode;
  if (TheRun().settings.polishMode == PolishMode::kSoftwareFont)
    LoadPolishFont();
  else
    RestoreTextMode();
}

}  // namespace tasto
