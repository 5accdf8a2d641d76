// The names of the key numbers that the program, the keyboard hook, the BIOS handler, the
// back ends and the tests speak of: set-1 scan codes, and the character codes that the BIOS
// buffer gives for keys. The full table of keys by name is pc/scan_codes.h; its rows agree
// with these names (the tests check it).
#pragma once

#include <cstdint>

namespace pc {

// Set-1 make codes. A release sends the make code + kReleaseBit; the grey keys come behind
// kExtendedPrefix (right Alt is kExtendedPrefix, kAlt).
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kCtrl = 0x1D;
inline constexpr std::uint8_t kJ = 0x24;
inline constexpr std::uint8_t kLeftShift = 0x2A;
inline constexpr std::uint8_t kRightShift = 0x36;
inline constexpr std::uint8_t kAlt = 0x38;
inline constexpr std::uint8_t kSpace = 0x39;
inline constexpr std::uint8_t kCapsLock = 0x3A;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kDel = 0x53;
}  // namespace scan

inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
inline constexpr std::uint8_t kReleaseBit = 0x80;
// The break code of a key.
constexpr std::uint8_t Release(std::uint8_t make) {
  return static_cast<std::uint8_t>(make | kReleaseBit);
}

// Character codes of the BIOS buffer (an extended key reads as 0, then its scan code).
namespace chr {
inline constexpr std::uint8_t kExtended = 0;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlZ = 26;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kSpace = 32;
}  // namespace chr

}  // namespace pc
