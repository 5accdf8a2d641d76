// The program keeps its longer texts out of plain sight in the program file: each is
// stored scrambled, produced from the plain text at compile time, and unscrambled once at
// run time. Three schemes, one for each kind of text; every position j counts from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tasto {

// Introduction blocks: block i stores c + i + (j div 5).
constexpr char ScrambleBlockChar(char plain, int block, std::size_t j) {
  return static_cast<char>(static_cast<std::uint8_t>(plain) + block + static_cast<int>(j / 5));
}
constexpr char UnscrambleBlockChar(char stored, int block, std::size_t j) {
  return static_cast<char>(static_cast<std::uint8_t>(stored) - block - static_cast<int>(j / 5));
}

// The credits text stores c + j.
constexpr char ScrambleCreditsChar(char plain, std::size_t j) {
  return static_cast<char>(static_cast<std::uint8_t>(plain) + j);
}
constexpr char UnscrambleCreditsChar(char stored, std::size_t j) {
  return static_cast<char>(static_cast<std::uint8_t>(stored) - j);
}

// The frame's background text stores (c - 27) * 2, so only the codes 27..154 survive the
// round trip (every ASCII letter, and of the Polish ones ą ć ę ł Ą Ć Ę Ś).
constexpr bool BackgroundStorable(char plain) {
  const auto c = static_cast<std::uint8_t>(plain);
  return c >= 27 && c <= 154;
}
constexpr char ScrambleBackgroundChar(char plain) {
  return static_cast<char>((static_cast<std::uint8_t>(plain) - 27) * 2);
}
constexpr char UnscrambleBackgroundChar(char stored) {
  return static_cast<char>(static_cast<std::uint8_t>(stored) / 2 + 27);
}

// A text of N characters in its stored form, built at compile time.
template <std::size_t N>
using StoredText = std::array<char, N>;

}  // namespace tasto
