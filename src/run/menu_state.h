// What the main menu remembers for the whole run, and what it hands back to the main loop.
#pragma once

#include <array>
#include <cstdint>

namespace tasto {

struct MenuChoice {
  std::uint8_t menu;  // 1..6
  std::uint8_t item;  // 1..21
};

// The current menu and the item last highlighted in each menu; lives for the whole run.
struct MenuState {
  MenuState() { current = 1; item.fill(1); }
  std::uint8_t current;
  std::array<std::uint8_t, 6> item;  // item[m - 1] is the remembered item of menu m
};

}  // namespace tasto
