// What the keyboard hook keeps of the raw scan codes: the Shift and Alt keys, left and right
// told apart, the last key code and the fresh presses in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tasto {

// One fresh press as the keyboard hook saw it.
struct FreshPress {
  std::uint8_t code;  // its make code
  std::uint8_t leftShift, rightShift, leftAlt, rightAlt;
  std::uint64_t ms;  // the machine's clock (NowMs) as it came
};
inline constexpr std::size_t kFreshPressSlots = 16;  // 256 is a multiple: the count wraps in step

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
  // The fresh presses, in order: a fresh press is a make code (below 128) that follows its
  // own break code, or comes first; a held key's repeated make codes are none. Each is kept
  // with the four sides as they were at that press and the machine's clock (NowMs), press
  // number n (counting from 0) in FreshPressQueue[n % kFreshPressSlots], so that a reader
  // takes every press made since it last looked, in order, even those already released.
  // FreshPresses counts them (wrapping at 256); of more presses than the slots that a
  // reader has not taken, the oldest are lost.
  std::array<FreshPress, kFreshPressSlots> FreshPressQueue;
  std::uint8_t FreshPresses;
  // Which keys are down, by make code (bit code % 8 of byte code / 8), as their make and
  // break codes came.
  std::array<std::uint8_t, 16> KeysDown;
};

// Fresh press number n (counting from 0, wrapping at 256) as the hook kept it.
inline const FreshPress& FreshPressNumber(const ModifierState& m, std::uint8_t n) {
  return m.FreshPressQueue[n % kFreshPressSlots];
}

}  // namespace tasto
