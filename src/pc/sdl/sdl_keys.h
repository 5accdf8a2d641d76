// Physical keys of the SDL window (SDL scancodes, which do not depend on the keyboard
// layout) as the PC's set-1 scan codes. The codes themselves come from the one key table of
// pc/scan_codes.h; this file only says which SDL key is which of its names.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "pc/host/held_keys.h"
#include "pc/scan_codes.h"

namespace pc {

// The PC key of an SDL key, or nothing for keys the PC keyboard does not have here.
std::optional<KeyName> PcKeyOf(SDL_Scancode scancode);

// The bytes a key sends: [E0] make on press and on every typematic repeat, [E0] make + 128
// on release. Returns how many bytes it wrote to out (0 for a key the PC does not have).
int ScanBytesOf(SDL_Scancode scancode, bool release, std::uint8_t (&out)[2]);

}  // namespace pc
