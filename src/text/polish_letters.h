// The eighteen Polish letters: the one table of them. Everything else that knows a Polish
// letter's code (the Mazovia code page, the screen's plain and Hercules modes, the Hercules
// card's character set) is worked out from it at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace text {

// The mark that makes the letter out of its plain twin.
enum class Diacritic { kAcute, kOgonek, kDot, kStroke };

struct PolishLetter {
  char16_t letter;
  std::uint8_t code;      // its code in Mazovia
  char plain;             // its Latin twin, shown where a screen has no Polish letters
  std::uint8_t hercules;  // its code in the character set of a Polish Hercules card
  Diacritic mark;
};

inline constexpr std::array<PolishLetter, 18> kMazoviaPolish = {{
    // letter Mazovia plain Hercules
    {u'ą', 134, 'a', 155, Diacritic::kOgonek},
    {u'ć', 141, 'c', 157, Diacritic::kAcute},
    {u'ę', 145, 'e', 159, Diacritic::kOgonek},
    {u'ł', 146, 'l', 166, Diacritic::kStroke},
    {u'ń', 164, 'n', 167, Diacritic::kAcute},
    {u'ó', 162, 'o', 162, Diacritic::kAcute},
    {u'ś', 158, 's', 158, Diacritic::kAcute},
    {u'ź', 166, 'z', 169, Diacritic::kAcute},
    {u'ż', 167, 'z', 170, Diacritic::kDot},
    {u'Ą', 143, 'A', 239, Diacritic::kOgonek},
    {u'Ć', 149, 'C', 240, Diacritic::kAcute},
    {u'Ę', 144, 'E', 244, Diacritic::kOgonek},
    {u'Ł', 156, 'L', 156, Diacritic::kStroke},
    {u'Ń', 165, 'N', 245, Diacritic::kAcute},
    {u'Ó', 163, 'O', 248, Diacritic::kAcute},
    {u'Ś', 152, 'S', 251, Diacritic::kAcute},
    {u'Ź', 160, 'Z', 252, Diacritic::kAcute},
    {u'Ż', 161, 'Z', 254, Diacritic::kDot},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kMazoviaPolish.size(); ++i)
        for (std::size_t j = i + 1; j < kMazoviaPolish.size(); ++j)
          if (kMazoviaPolish[i].letter == kMazoviaPolish[j].letter ||
              kMazoviaPolish[i].code == kMazoviaPolish[j].code ||
              kMazoviaPolish[i].hercules == kMazoviaPolish[j].hercules)
            return false;
      return true;
    }(),
    "every Polish letter has its own row and its own codes");

// The lowest and highest Mazovia code of a Polish letter.
inline constexpr auto kByMazoviaCode = [](const PolishLetter& a, const PolishLetter& b) {
  return a.code < b.code;
};
inline constexpr std::uint8_t kFirstPolishMazovia =
    std::min_element(kMazoviaPolish.begin(), kMazoviaPolish.end(), kByMazoviaCode)->code;
inline constexpr std::uint8_t kLastPolishMazovia =
    std::max_element(kMazoviaPolish.begin(), kMazoviaPolish.end(), kByMazoviaCode)->code;

// The letter whose Mazovia code this is, if any.
constexpr std::optional<PolishLetter> PolishLetterOfMazovia(std::uint8_t code) {
  for (const PolishLetter& p : kMazoviaPolish)
    if (p.code == code) return p;
  return std::nullopt;
}

// The letter's row; a character that is not one of the eighteen does not compile.
consteval PolishLetter PolishLetterOf(char16_t letter) {
  for (const PolishLetter& p : kMazoviaPolish)
    if (p.letter == letter) return p;
  throw "not a Polish letter";
}

// A table over all 256 Mazovia codes: the Polish letters' codes map to pick(letter), every
// other code to itself.
template <typename Pick>
consteval std::array<std::uint8_t, 256> MazoviaCodeMap(Pick pick) {
  std::array<std::uint8_t, 256> map{};
  for (int code = 0; code < 256; ++code) map[code] = static_cast<std::uint8_t>(code);
  for (const PolishLetter& p : kMazoviaPolish) map[p.code] = static_cast<std::uint8_t>(pick(p));
  return map;
}

}  // namespace text
