// What the keyboard hook keeps of the raw scan codes: the Shift and Alt keys, left and right
// told apart, and the last key code.
#pragma once

#include <cstdint>

namespace tasto {

// Kept by KeyboardHook, its only writer; the main flow reads the bytes afresh at every test.
struct ModifierState {
  std::uint8_t LeftShift;
  std::uint8_t RightShift;
  std::uint8_t LeftAlt;
  std::uint8_t RightAlt;
  std::uint8_t ExtendedPrefix;
  // The last byte other than the Shift and Alt codes, the Ctrl press and the prefix; a
  // press code is below 128, a release code is the press code + 128.
  std::uint8_t LastScanCode;
};

}  // namespace tasto
