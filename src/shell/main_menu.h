// The main menu: a bar of six menus on row 1, each with a pull-down list, driven by the
// arrows, Enter and Esc.
#pragma once

#include "lessons/lesson_record.h"
#include "run/menu_state.h"

namespace tasto {

// Shows the menu and returns the choice confirmed with Enter; leaves the full frame drawn.
MenuChoice MainMenu(MenuState& state);

// Does what the chosen item stands for in the menu's table (a lesson, with observer handed on
// to it; an information page; a settings screen); false for Koniec, which ends the program.
bool Act(const MenuChoice& choice, const RunObserver& observer);

}  // namespace tasto
