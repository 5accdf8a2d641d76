// A run's presses summed up per required key and modifier set: how often the key was asked
// for and taken, how often wrongly, the time the presses took, and for each wrong press what
// was pressed instead (the key and the sides of Shift and Alt held). This is what the history
// keeps of a run's presses.
#pragma once

#include <cstdint>
#include <vector>

#include "keyboard/char_key_table.h"
#include "lessons/lesson_record.h"

namespace tasto::history {

// The four modifier flags as the bits of one number: 1 left Shift, 2 right Shift, 4 left Alt,
// 8 right Alt.
std::uint8_t ModifierBits(const ModifierFlags& flags);
ModifierFlags ModifierFlagsOf(std::uint8_t bits);

struct KeyTally {
  std::uint8_t key = 0;   // scan code asked for
  std::uint8_t mods = 0;  // ModifierBits asked for
  std::uint32_t presses = 0;
  std::uint32_t errors = 0;
  std::uint32_t milliseconds = 0;  // the presses' times summed
};

struct WrongPress {
  std::uint8_t key = 0;  // asked for
  std::uint8_t mods = 0;
  std::uint8_t pressedKey = 0;  // taken instead
  std::uint8_t pressedMods = 0;
  std::uint32_t count = 0;
};

struct RunTally {
  std::vector<KeyTally> keys;     // ordered by key, then mods
  std::vector<WrongPress> wrong;  // ordered by key, mods, pressedKey, pressedMods
  std::uint32_t backspaces = 0;
};

RunTally TallyPresses(const std::vector<PressRecord>& presses);

// What kind of mistake a wrong press was.
enum class MistakeKind {
  kWrongKey,        // another key
  kWrongShiftSide,  // the right key with the other Shift than the one asked for
  kWrongAltSide,    // the right key with the other Alt than the one asked for
  kModifiers,       // the right key, with a modifier missing or one too many
};
MistakeKind KindOf(const WrongPress& wrong);

}  // namespace tasto::history
