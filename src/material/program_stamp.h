// The stamp that lets a program file check itself: a marked 32-byte slot in the program's
// data, whose last 8 bytes the build fills after linking with a checksum of the whole file
// (computed with those 8 bytes taken as zero). Shared by the program and the stamping tool.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace tasto {

inline constexpr std::size_t kStampMarkerSize = 24;
inline constexpr std::size_t kStampValueSize = 8;

// Bytes that occur nowhere else in a program file. The program never names this constant
// at run time (a second copy in its file would make the slot ambiguous): it reads the
// marker from its own slot.
inline constexpr std::array<std::uint8_t, kStampMarkerSize> kStampMarker = {
    0x8e, 0x1d, 'T',  'A',  'S',  'T',  'O',  0x00, 's',  't',  'a',  'm',
    'p',  0xf3, 0x92, 0x4b, 0x07, 0xc1, 0x5a, 0x66, 0xd0, 0x39, 0xab, 0x12};

// Where the checksum of the file lies: just after the one occurrence of the marker.
// Nothing when the marker is missing or occurs more than once.
inline std::optional<std::size_t> FindStampValue(std::string_view file, std::string_view marker) {
  const std::size_t first = file.find(marker);
  if (first == std::string_view::npos || file.find(marker, first + 1) != std::string_view::npos)
    return std::nullopt;
  const std::size_t value = first + marker.size();
  if (value + kStampValueSize > file.size()) return std::nullopt;
  return value;
}

inline std::uint64_t StoredStamp(std::string_view file, std::size_t value_offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kStampValueSize; ++i)
    value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(file[value_offset + i])) << (8 * i);
  return value;
}

// The checksum of a program file, its stamp bytes taken as zero. Word by word: each step is
// a bijection of the running value, so any change of a single word, and so of any one byte,
// changes the result.
inline std::uint64_t ProgramChecksum(std::string_view file, std::size_t value_offset) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::uint64_t h = 0xcbf29ce484222325ull ^ file.size();
  const auto mix = [&](std::size_t at, std::size_t count) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, file.data() + at, count);
    for (std::size_t i = 0; i < count; ++i)
      if (at + i >= value_offset && at + i < value_offset + kStampValueSize) bytes[i] = 0;
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    h = (h ^ word) * kPrime;
  };
  std::size_t at = 0;
  for (; at + 8 <= file.size(); at += 8) {
    if (at + 8 > value_offset && at < value_offset + kStampValueSize) {
      mix(at, 8);
      continue;
    }
    std::uint64_t word;
    std::memcpy(&word, file.data() + at, 8);  // the byte order of the host; both sides agree
    h = (h ^ word) * kPrime;
  }
  if (at < file.size()) mix(at, file.size() - at);
  return h ^ (h >> 29);
}

}  // namespace tasto
