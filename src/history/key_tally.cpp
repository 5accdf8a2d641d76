/*
 * Condenses a run's list of presses into the rows the history stores, and later sorts stored wrong
 * presses by kind of mistake. TallyPresses turns modifier flags into ModifierBits so that they can
 * serve as map keys and be kept as one number; KindOf works on those same bits. The values 1, 2, 4
 * and 8 are therefore part of the stored data and cannot be renumbered freely.
 */
#include "history/key_tally.h"

#include <map>
#include <tuple>

namespace tasto::history {

std::uint8_t ModifierBits(const ModifierFlags& flags) {
  return static_cast<std::uint8_t>((flags.LeftShift ? 1 : 0) | (flags.RightShift ? 2 : 0) |
                                   (flags.LeftAlt ? 4 : 0) | (flags.RightAlt ? 8 : 0));
}

ModifierFlags ModifierFlagsOf(std::uint8_t bits) {
  return {.LeftShift = (bits & 1) != 0,
          .RightShift = (bits & 2) != 0,
          .LeftAlt = (bits & 4) != 0,
          .RightAlt = (bits & 8) != 0};
}

RunTally TallyPresses(const std::vector<PressRecord>& presses) {
  // Ordered maps, because the vectors filled from them promise to be sorted by these same fields.
  std::map<std::pair<std::uint8_t, std::uint8_t>, KeyTally> keys;
  std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>, std::uint32_t> wrong;
  RunTally tally;
  for (const PressRecord& press : presses) {
    // A backspace answers no required key, so it adds neither a press nor its time to any key.
    if (press.outcome == PressOutcome::kBackspace) {
      ++tally.backspaces;
      continue;
    }
    const std::uint8_t mods = ModifierBits(press.requiredModifiers);
    KeyTally& key = keys[{press.requiredKey, mods}];
    key.key = press.requiredKey;
    key.mods = mods;
    ++key.presses;
    key.milliseconds += press.milliseconds;
    if (press.outcome == PressOutcome::kWrong) {
      ++key.errors;
      ++wrong[{press.requiredKey, mods, press.pressedKey, ModifierBits(press.pressedModifiers)}];
    }
  }
  for (const auto& [at, key] : keys) tally.keys.push_back(key);
  for (const auto& [at, count] : wrong)
    tally.wrong.push_back({std::get<0>(at), std::get<1>(at), std::get<2>(at), std::get<3>(at), count});
  return tally;
}

MistakeKind KindOf(const WrongPress& wrong) {
  if (wrong.pressedKey != wrong.key) return MistakeKind::kWrongKey;
  // True only if exactly one side was asked for and exactly the other was held; holding both, or
  // none, is no swap.
  const auto side_swapped = [&](std::uint8_t left, std::uint8_t right) {
    const std::uint8_t asked = wrong.mods & (left | right);
    const std::uint8_t held = wrong.pressedMods & (left | right);
    return (asked == left && held == right) || (asked == right && held == left);
  };
  const std::uint8_t shifts = 1 | 2, alts = 4 | 8;
  const bool shift_same = (wrong.mods & shifts) == (wrong.pressedMods & shifts);
  const bool alt_same = (wrong.mods & alts) == (wrong.pressedMods & alts);
  // Asked 1 and held 2 is a wrong Shift side. Asked 9 and held 10 is too, as the right Alt agrees;
  // asked 9 and held 6 swaps both pairs and falls through to kModifiers.
  if (side_swapped(1, 2) && alt_same) return MistakeKind::kWrongShiftSide;
  if (side_swapped(4, 8) && shift_same) return MistakeKind::kWrongAltSide;
  return MistakeKind::kModifiers;
}

}  // namespace tasto::history
