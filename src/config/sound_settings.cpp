/*
 * Lets the user switch three sounds on and off in a box of items, working on marks inside the item
 * texts rather than on the settings themselves. The marks are filled from the settings, changed by
 * the key handler and copied back only on acceptance, so a cancelled visit has nothing to undo.
 */
#include "config/sound_settings.h"
#include "pc/key_codes.h"
#include "run/run_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/item_box.h"
#include "config/settings_keys.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

constexpr std::size_t kItemWidth = 57;
constexpr std::array<std::string_view, 3> kItems = {
    "   Dźwięk błędu"_mz,
    "   Dźwięk naciskanego klawisza  (podczas nauki)"_mz,
    "   Dźwięk błędnie naciśniętego klawisza  (podczas nauki) "_mz,
};
constexpr std::string_view kTitle = "KONFIGURACJA  -  Dźwięk"_mz;
constexpr std::string_view kHint =
    "↑↓ - przesuń    Space - włącz/wyłącz    Enter - akceptacja    Esc - rezygnacja"_mz;
// Holds because _mz text takes one byte a character, arrows and Polish letters included.
static_assert(kHint.size() == 78);


}  // namespace

void SoundSettingsScreen() {
  // The marks in the item texts are the screen's working copy of the switches.
  bool* const switches[3] = {&TheRun().settings.DzwiekBledu, &TheRun().settings.DzwiekNaukaStuk,
                             &TheRun().settings.DzwiekNaukaBlad};
  std::array<std::string, 3> items;
  for (int i = 0; i < 3; ++i) items[i] = BoxItemText(kItems[i], kItemWidth, *switches[i]);
  const ItemBox box{10, items};
  int current = 1;
  DrawItemScreen(box, 29, kTitle, kHint, current);

  const bool accepted = RunSettingsKeys([&](KeyCode key) {
    if (MoveInItemBox(box, current, key.ch, key.code)) return true;
    if (key.ch != pc::chr::kSpace) return false;
    // current counts from 1, so item 2 is items[1]; its mark is the second byte, inside the text's
    // leading blanks.
    char& mark = items[current - 1][1];
    mark = mark == ' ' ? static_cast<char>(kItemCheckMark) : ' ';
    DrawBoxItem(box, current, true);
    return true;
  });
  if (accepted)
    for (int i = 0; i < 3; ++i) *switches[i] = items[i][1] != ' ';
}

}  // namespace tasto
