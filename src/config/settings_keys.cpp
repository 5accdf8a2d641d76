/*
 * Passes keys to the screen's handler until Enter or Esc, which the handler therefore never
 * receives.
 */
#include "config/settings_keys.h"

#include "pc/key_codes.h"

namespace tasto {

bool RunSettingsKeys(const std::function<bool(KeyCode key)>& take) {
  for (;;) {
    const KeyCode key = ReadKeyCode();
    if (key.ch == pc::chr::kEnter) return true;
    if (key.ch == pc::chr::kEsc) return false;
    if (!take(key)) Beep();
  }
}

}  // namespace tasto
