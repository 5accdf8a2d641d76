/*
 * Turns stored numbers and texts into the Polish words of the reports. KeyLabel looks keys up in
 * CharKeyTable and converts its Mazovia characters to UTF-8; the other functions work from small
 * fixed lists.
 */
#include "history/labels.h"

#include "history/key_tally.h"
#include "keyboard/char_key_table.h"
#include "text/code_page.h"

namespace tasto::history {

int LevelOf(int lesson) { return lesson <= 21 ? 1 : lesson <= 30 ? 2 : 3; }

int GradeRank(const std::string& grade) {
  static const char* const kGrades[] = {"niedostateczna", "mierna",       "dostateczna",
                                        "dobra",          "bardzo dobra", "celująca"};
  for (int i = 0; i < 6; ++i)
    if (grade == kGrades[i]) return i + 1;
  // The text must match exactly; 0 ranks below every known grade, so an unknown one never wins a
  // comparison for the best.
  return 0;
}

std::string AltRuleLabel(const std::string& rule) {
  if (rule == "right-alt") return "prawy Alt";
  if (rule == "other-hand-alt") return "Alt drugiej ręki";
  return "";
}

std::string ModifierNames(std::uint8_t mods) {
  static const char* const kNames[] = {"lewy Shift", "prawy Shift", "lewy Alt", "prawy Alt"};
  std::string out;
  for (int bit = 0; bit < 4; ++bit) {
    if (!(mods & (1 << bit))) continue;
    if (!out.empty()) out += " + ";
    out += kNames[bit];
  }
  return out;
}

std::string KeyLabel(std::uint8_t key, std::uint8_t mods) {
  if (key == 57 && mods == 0) return "Spacja";
  for (const CharKeyEntry& entry : CharKeyTable) {
    if (entry.keyCode != key || ModifierBits(RequiredModifiers(entry.modifierKeys)) != mods) continue;
    // Control characters have no visible form, so the search goes on to a later entry for the same
    // key.
    if (entry.character < 32) continue;
    const std::string text = text::MazoviaToUtf8(std::string(1, static_cast<char>(entry.character)));
    return text == " " ? "Spacja" : text;
  }
  // A key by its unshifted character, with the modifiers named.
  std::string name = "klawisz " + std::to_string(key);
  // Reached when no printable character fits the exact modifier set. If "f" is the plain
  // character, left Alt gives "f + lewy Alt"; a key without a plain character stays "klawisz" and
  // its number.
  for (const CharKeyEntry& entry : CharKeyTable) {
    if (entry.keyCode == key && entry.modifierKeys.empty() && entry.character >= 32) {
      name = text::MazoviaToUtf8(std::string(1, static_cast<char>(entry.character)));
      break;
    }
  }
  return mods ? name + " + " + ModifierNames(mods) : name;
}

std::string CountText(std::uint64_t count, const char* one, const char* few, const char* many) {
  const std::uint64_t tens = count % 100, units = count % 10;
  // The last two digits rule out the teens: 22 and 102 take few, 12 and 112 take many, and so do 0
  // and 21.
  const char* noun = count == 1 ? one : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few : many;
  return std::to_string(count) + " " + noun;
}

std::string TimesText(std::uint64_t count) { return CountText(count, "raz", "razy", "razy"); }

}  // namespace tasto::history
