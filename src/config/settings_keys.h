// The key loop that every settings screen runs.
#pragma once

#include <functional>

#include "screen/screen.h"

namespace tasto {

// Reads keys until Enter (returns true: the screen's changes are to be kept) or Esc (returns
// false: they are dropped). Every other key goes to take, which answers whether the screen
// takes it; a key it does not take gets the Beep.
bool RunSettingsKeys(const std::function<bool(KeyCode key)>& take);

}  // namespace tasto
