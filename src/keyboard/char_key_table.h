// The character-to-key table: for every character a drill can ask for, the key that types
// it, the Shift and Alt keys to hold with it, and the face its key shows when lit. Keys are
// named by their set-1 scan codes; the same key's release code (scan code + 128) names its
// unlit drawing on the keyboard picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "run/settings.h"

namespace tasto {

// The program's own numbers for the four modifier keys. They are not scan codes.
enum ModifierCode : std::uint8_t {
  kLeftShift = 130,
  kRightShift = 131,
  kLeftAlt = 132,
  kRightAlt = 133,
};

// The code that names a key's unlit drawing.
constexpr std::uint8_t ReleaseCodeOf(std::uint8_t scan_code) {
  return static_cast<std::uint8_t>(scan_code + 128);
}

// A length-prefixed list of up to four ModifierCodes, in the order their keys are drawn.
// Codes other than 130..133 may stand in it; whoever reads the list ignores them. It is a
// contiguous range of bytes, so it passes wherever a std::span<const std::uint8_t> is asked.
class ModifierList {
 public:
  static constexpr std::size_t kCapacity = 4;

  constexpr ModifierList() = default;
  // Keeps the first four codes.
  constexpr ModifierList(std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t code : codes) Append(code);
  }

  // False (and the list unchanged) when it already holds four codes.
  constexpr bool Append(std::uint8_t code) {
    if (length_ == kCapacity) return false;
    codes_[length_++] = code;
    return true;
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const std::uint8_t* data() const { return codes_.data(); }
  constexpr const std::uint8_t* begin() const { return codes_.data(); }
  constexpr const std::uint8_t* end() const { return codes_.data() + length_; }
  constexpr std::uint8_t operator[](std::size_t i) const { return codes_[i]; }

  constexpr bool operator==(const ModifierList& other) const {
    if (length_ != other.length_) return false;
    for (std::size_t i = 0; i < length_; ++i)
      if (codes_[i] != other.codes_[i]) return false;
    return true;
  }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, kCapacity> codes_{};
};

// Which label a lit key shows; a key lit as the key to press takes its face as the state.
enum KeyFace : std::uint8_t {
  kBothCharacters = 1,      // both characters; a letter key its capital; BS, Enter, Space their label
  kLowerCharacter = 2,      // the unshifted character; a letter key its small letter
  kUpperCharacter = 3,      // the shifted character; a letter key its capital
  kSmallPolishLetter = 4,   // the small Polish letter of the key
  kCapitalPolishLetter = 5, // the capital Polish letter of the key
};

struct CharKeyEntry {
  std::uint8_t character;    // a Mazovia code
  std::uint8_t keyCode;      // scan code of the key that types it
  ModifierList modifierKeys; // to hold with it, in drawing order
  KeyFace legend;            // the face its key shows when lit for it

  constexpr bool operator==(const CharKeyEntry&) const = default;
};

inline constexpr std::size_t kCharKeyRows = 111;
// Each character occurs once. A character needing a modifier takes the modifier of the other
// hand: keys of the left half (1..6, Q..T, A..G, Z..B) the right Shift and Alt, the others
// the left ones.
extern const std::array<CharKeyEntry, kCharKeyRows> CharKeyTable;

// The four modifier flags, named as ModifierState names them.
struct ModifierFlags {
  bool LeftShift = false;
  bool RightShift = false;
  bool LeftAlt = false;
  bool RightAlt = false;

  constexpr bool operator==(const ModifierFlags&) const = default;
};

// The row of a character, searched from the first row; empty when the character has no row
// (a tab, a backslash, any code above 127 but the eighteen Polish letters). Under the
// right-Alt rule a Polish letter's row holds the right Alt in place of the left one (its
// Shift stays the other hand's); every other row is the table's.
std::optional<CharKeyEntry> LookUpCharKey(std::uint8_t character,
                                          PolishLetterAlt rule = PolishLetterAlt::kOtherHand);
// The second form: the key and the flags RequiredModifiers makes of the row's modifier keys.
// False, with keyCode 0 and no flag set, when the character has no row.
bool LookUpCharKey(std::uint8_t character, std::uint8_t& keyCode, ModifierFlags& required,
                   PolishLetterAlt rule = PolishLetterAlt::kOtherHand);

// Sets the flag of each modifier code in the list; other byte values are ignored.
ModifierFlags RequiredModifiers(const ModifierList& modifierKeys);
// Appends 130, 131, 132, 133 in that order for each flag that is set.
ModifierList ModifierKeysOf(bool leftShift, bool rightShift, bool leftAlt, bool rightAlt);
ModifierList ModifierKeysOf(const ModifierFlags& flags);

}  // namespace tasto
