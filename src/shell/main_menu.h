// The main menu: a bar of six menus on row 1, each with a pull-down list, driven by the
// arrows, Enter and Esc.
#pragma once

#include "run/menu_state.h"

namespace tasto {


// Shows the menu and returns the choice confirmed with Enter; leaves the full frame drawn.
MenuChoice MainMenu(MenuState& state);

}  // namespace tasto
