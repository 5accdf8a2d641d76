// What the keyboard hook keeps of the raw scan codes: the Shift and Alt keys, left and right
// told apart, the last key code and the last fresh press.
#pragma once

#include <array>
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
  // The last fresh press: a make code (below 128) that follows its own break code, or comes
  // first, with the four sides as they were at that press; a held key's repeated make codes
  // are none. FreshPresses counts them (wrapping at 256), so that a reader can tell whether
  // one came since it last looked, even when LastScanCode already holds its release.
  std::uint8_t FreshPress;
  std::uint8_t FreshLeftShift;
  std::uint8_t FreshRightShift;
  std::uint8_t FreshLeftAlt;
  std::uint8_t FreshRightAlt;
  std::uint8_t FreshPresses;
  std::uint64_t FreshPressMs;  // the machine's clock (NowMs) at the last fresh press
  // Which keys are down, by make code (bit code % 8 of byte code / 8), as their make and
  // break codes came.
  std::array<std::uint8_t, 16> KeysDown;
};

}  // namespace tasto
