// The keys of the PC keyboard by name and set-1 scan code. Every back end turns its input
// into these bytes through this one table: make code on press (and on each repeat), make
// code + 128 on release, preceded by E0 hex for the extended (grey) keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/key_codes.h"

namespace pc {

struct KeyName {
  std::string_view name;  // as scripts write it: "a", "LShift", "Enter", "F1", ";"
  std::uint8_t make;      // set-1 make code
  bool extended;          // sent behind the E0 prefix
};

std::span<const KeyName> AllKeys();
std::optional<KeyName> FindKey(std::string_view name);

}  // namespace pc
