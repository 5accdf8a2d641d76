/*
 * Answers which key, modifier keys and key face belong to a Mazovia character, and turns modifier
 * keys from an ordered list of codes into four named flags and back. A lookup goes from the
 * character through a byte index to a row of the constant table, copies the row, and changes the
 * Alt in the copy when the caller's rule asks for it. The flag form of the lookup is built on the
 * row form, so the two agree. The index is filled by the first lookup and not written afterwards.
 */
#include "keyboard/char_key_table.h"

#include <array>

#include "text/code_page.h"

namespace tasto {
namespace {

// The Mazovia code of a Polish letter; a letter without one does not compile.
consteval std::uint8_t Mz(char32_t letter) { return *text::UnicodeToMazovia(letter); }

}  // namespace

// Rows 1-45 the unshifted characters of the keys, 46-48 space, backspace and carriage
// return, 49-93 the shifted characters (the n-th on the key of the n-th row), 94-102 the
// small Polish letters, 103-111 the capitals. The row number closes each line.
const std::array<CharKeyEntry, kCharKeyRows> CharKeyTable = {{
    // char     key  modifier keys              face
    {'1',         2, {},                        kLowerCharacter},      // 1
    {'2',         3, {},                        kLowerCharacter},      // 2
    {'3',         4, {},                        kLowerCharacter},      // 3
    {'4',         5, {},                        kLowerCharacter},      // 4
    {'5',         6, {},                        kLowerCharacter},      // 5
    {'6',         7, {},                        kLowerCharacter},      // 6
    {'7',         8, {},                        kLowerCharacter},      // 7
    {'8',         9, {},                        kLowerCharacter},      // 8
    {'9',        10, {},                        kLowerCharacter},      // 9
    {'0',        11, {},                        kLowerCharacter},      // 10
    {'-',        12, {},                        kLowerCharacter},      // 11
    {'=',        13, {},                        kLowerCharacter},      // 12
    {'q',        16, {},                        kLowerCharacter},      // 13
    {'w',        17, {},                        kLowerCharacter},      // 14
    {'e',        18, {},                        kLowerCharacter},      // 15
    {'r',        19, {},                        kLowerCharacter},      // 16
    {'t',        20, {},                        kLowerCharacter},      // 17
    {'y',        21, {},                        kLowerCharacter},      // 18
    {'u',        22, {},                        kLowerCharacter},      // 19
    {'i',        23, {},                        kLowerCharacter},      // 20
    {'o',        24, {},                        kLowerCharacter},      // 21
    {'p',        25, {},                        kLowerCharacter},      // 22
    {'[',        26, {},                        kLowerCharacter},      // 23
    {']',        27, {},                        kLowerCharacter},      // 24
    {'a',        30, {},                        kLowerCharacter},      // 25
    {'s',        31, {},                        kLowerCharacter},      // 26
    {'d',        32, {},                        kLowerCharacter},      // 27
    {'f',        33, {},                        kLowerCharacter},      // 28
    {'g',        34, {},                        kLowerCharacter},      // 29
    {'h',        35, {},                        kLowerCharacter},      // 30
    {'j',        36, {},                        kLowerCharacter},      // 31
    {'k',        37, {},                        kLowerCharacter},      // 32
    {'l',        38, {},                        kLowerCharacter},      // 33
    {';',        39, {},                        kLowerCharacter},      // 34
    {'\'',       40, {},                        kLowerCharacter},      // 35
    {'z',        44, {},                        kLowerCharacter},      // 36
    {'x',        45, {},                        kLowerCharacter},      // 37
    {'c',        46, {},                        kLowerCharacter},      // 38
    {'v',        47, {},                        kLowerCharacter},      // 39
    {'b',        48, {},                        kLowerCharacter},      // 40
    {'n',        49, {},                        kLowerCharacter},      // 41
    {'m',        50, {},                        kLowerCharacter},      // 42
    {',',        51, {},                        kLowerCharacter},      // 43
    {'.',        52, {},                        kLowerCharacter},      // 44
    {'/',        53, {},                        kLowerCharacter},      // 45
    {' ',        57, {},                        kBothCharacters},      // 46
    {'\b',       14, {},                        kBothCharacters},      // 47
    {'\r',       28, {},                        kBothCharacters},      // 48
    {'!',         2, {kRightShift},             kUpperCharacter},      // 49
    {'@',         3, {kRightShift},             kUpperCharacter},      // 50
    {'#',         4, {kRightShift},             kUpperCharacter},      // 51
    {'$',         5, {kRightShift},             kUpperCharacter},      // 52
    {'%',         6, {kRightShift},             kUpperCharacter},      // 53
    {'^',         7, {kRightShift},             kUpperCharacter},      // 54
    {'&',         8, {kLeftShift},              kUpperCharacter},      // 55
    {'*',         9, {kLeftShift},              kUpperCharacter},      // 56
    {'(',        10, {kLeftShift},              kUpperCharacter},      // 57
    {')',        11, {kLeftShift},              kUpperCharacter},      // 58
    {'_',        12, {kLeftShift},              kUpperCharacter},      // 59
    {'+',        13, {kLeftShift},              kUpperCharacter},      // 60
    {'Q',        16, {kRightShift},             kUpperCharacter},      // 61
    {'W',        17, {kRightShift},             kUpperCharacter},      // 62
    {'E',        18, {kRightShift},             kUpperCharacter},      // 63
    {'R',        19, {kRightShift},             kUpperCharacter},      // 64
    {'T',        20, {kRightShift},             kUpperCharacter},      // 65
    {'Y',        21, {kLeftShift},              kUpperCharacter},      // 66
    {'U',        22, {kLeftShift},              kUpperCharacter},      // 67
    {'I',        23, {kLeftShift},              kUpperCharacter},      // 68
    {'O',        24, {kLeftShift},              kUpperCharacter},      // 69
    {'P',        25, {kLeftShift},              kUpperCharacter},      // 70
    {'{',        26, {kLeftShift},              kUpperCharacter},      // 71
    {'}',        27, {kLeftShift},              kUpperCharacter},      // 72
    {'A',        30, {kRightShift},             kUpperCharacter},      // 73
    {'S',        31, {kRightShift},             kUpperCharacter},      // 74
    {'D',        32, {kRightShift},             kUpperCharacter},      // 75
    {'F',        33, {kRightShift},             kUpperCharacter},      // 76
    {'G',        34, {kRightShift},             kUpperCharacter},      // 77
    {'H',        35, {kLeftShift},              kUpperCharacter},      // 78
    {'J',        36, {kLeftShift},              kUpperCharacter},      // 79
    {'K',        37, {kLeftShift},              kUpperCharacter},      // 80
    {'L',        38, {kLeftShift},              kUpperCharacter},      // 81
    {':',        39, {kLeftShift},              kUpperCharacter},      // 82
    {'"',        40, {kLeftShift},              kUpperCharacter},      // 83
    {'Z',        44, {kRightShift},             kUpperCharacter},      // 84
    {'X',        45, {kRightShift},             kUpperCharacter},      // 85
    {'C',        46, {kRightShift},             kUpperCharacter},      // 86
    {'V',        47, {kRightShift},             kUpperCharacter},      // 87
    {'B',        48, {kRightShift},             kUpperCharacter},      // 88
    {'N',        49, {kLeftShift},              kUpperCharacter},      // 89
    {'M',        50, {kLeftShift},              kUpperCharacter},      // 90
    {'<',        51, {kLeftShift},              kUpperCharacter},      // 91
    {'>',        52, {kLeftShift},              kUpperCharacter},      // 92
    {'?',        53, {kLeftShift},              kUpperCharacter},      // 93
    {Mz(U'ę'),   18, {kRightAlt},               kSmallPolishLetter},   // 94
    {Mz(U'ó'),   24, {kLeftAlt},                kSmallPolishLetter},   // 95
    {Mz(U'ą'),   30, {kRightAlt},               kSmallPolishLetter},   // 96
    {Mz(U'ś'),   31, {kRightAlt},               kSmallPolishLetter},   // 97
    {Mz(U'ł'),   38, {kLeftAlt},                kSmallPolishLetter},   // 98
    {Mz(U'ż'),   44, {kRightAlt},               kSmallPolishLetter},   // 99
    {Mz(U'ź'),   45, {kRightAlt},               kSmallPolishLetter},   // 100
    {Mz(U'ć'),   46, {kRightAlt},               kSmallPolishLetter},   // 101
    {Mz(U'ń'),   49, {kLeftAlt},                kSmallPolishLetter},   // 102
    {Mz(U'Ę'),   18, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 103
    {Mz(U'Ó'),   24, {kLeftShift, kLeftAlt},    kCapitalPolishLetter}, // 104
    {Mz(U'Ą'),   30, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 105
    {Mz(U'Ś'),   31, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 106
    {Mz(U'Ł'),   38, {kLeftShift, kLeftAlt},    kCapitalPolishLetter}, // 107
    {Mz(U'Ż'),   44, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 108
    {Mz(U'Ź'),   45, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 109
    {Mz(U'Ć'),   46, {kRightShift, kRightAlt},  kCapitalPolishLetter}, // 110
    {Mz(U'Ń'),   49, {kLeftShift, kLeftAlt},    kCapitalPolishLetter}, // 111
}};

// Takes constant time: the character picks a byte in an index, and that byte picks the row. 'A'
// (65) finds 72, the zero-based place of the line numbered 73, and gives key 30 with the right
// Shift. The result is a copy, so a caller may change it without touching the table.
std::optional<CharKeyEntry> LookUpCharKey(std::uint8_t character, PolishLetterAlt rule) {
  // The row of each character's first entry (kNone: none), worked out once: the start-up
  // check looks up every character of the lesson files.
  static_assert(kCharKeyRows < 255);
  // Has to lie outside the row indexes, which run from 0 to 110. The assertion above keeps that
  // true when rows are added, and keeps an index within one byte.
  static constexpr std::uint8_t kNone = 255;
  // There is one slot for each value a byte can take, so indexing with a character needs no range
  // check.
  static const std::array<std::uint8_t, 256> kRowOf = [] {
    std::array<std::uint8_t, 256> rows;
    // The new array holds indeterminate values, so the fill must come before the loop, which
    // writes just the slots of characters that have a row.
    rows.fill(kNone);
    // Running from the last row to the first lets the earliest row win should a character ever be
    // entered twice, as a search from the top would. The test reads i before lowering it, so the
    // body sees 110 down to 0 and the unsigned counter stops in time.
    for (std::size_t i = CharKeyTable.size(); i-- > 0;)
      rows[CharKeyTable[i].character] = static_cast<std::uint8_t>(i);
    return rows;
  }();
  // Must come before the table is read, because 255 is past the end of the 111 rows. A tab (9)
  // ends here.
  if (kRowOf[character] == kNone) return std::nullopt;
  CharKeyEntry entry = CharKeyTable[kRowOf[character]];
  // No test for a Polish letter is needed: in the table the left Alt stands in rows of Polish
  // letters alone. For Ń the list {130, 132} becomes {130, 133}, while Ę with {131, 133} comes out
  // as it was.
  if (rule == PolishLetterAlt::kRightAlt) {
    // ModifierList gives no write access to a code it holds, so a new list is built in the same
    // order, which is the drawing order. It receives as many codes as the old one held, at most
    // four, so Append cannot refuse one.
    ModifierList keys;
    for (std::uint8_t code : entry.modifierKeys)
      keys.Append(code == kLeftAlt ? std::uint8_t{kRightAlt} : code);
    entry.modifierKeys = keys;
  }
  return entry;
}

// Unpacks the row into a key code and flags, leaving out the face. For Ł under the default rule it
// gives key 38 with LeftShift and LeftAlt; under the right-Alt rule RightAlt is set in place of
// LeftAlt.
bool LookUpCharKey(std::uint8_t character, std::uint8_t& keyCode, ModifierFlags& required,
                   PolishLetterAlt rule) {
  const std::optional<CharKeyEntry> entry = LookUpCharKey(character, rule);
  // Both outputs are assigned whether or not a row was found, so values from an earlier lookup do
  // not survive a failed one.
  keyCode = entry ? entry->keyCode : 0;
  required = entry ? RequiredModifiers(entry->modifierKeys) : ModifierFlags{};
  return entry.has_value();
}

// Order and repeats are lost: {131, 133} and {133, 131, 133} both set RightShift and RightAlt. An
// empty list gives four false flags.
ModifierFlags RequiredModifiers(const ModifierList& modifierKeys) {
  ModifierFlags flags;
  for (std::uint8_t code : modifierKeys) {
    switch (code) {
      case kLeftShift: flags.LeftShift = true; break;
      case kRightShift: flags.RightShift = true; break;
      case kLeftAlt: flags.LeftAlt = true; break;
      case kRightAlt: flags.RightAlt = true; break;
      default: break;
    }
  }
  return flags;
}

// Undoes RequiredModifiers for ascending lists without repeats, as the table's are: {130, 132}
// sets LeftShift and LeftAlt and comes back as {130, 132}. The order of the tests fixes the order
// of the codes, which matters because ModifierList compares position by position and ShowKey draws
// in list order.
ModifierList ModifierKeysOf(bool leftShift, bool rightShift, bool leftAlt, bool rightAlt) {
  ModifierList list;
  // Four tests fill a list of capacity four at most, so the result of Append needs no check. With
  // no flag set the list stays empty.
  if (leftShift) list.Append(kLeftShift);
  if (rightShift) list.Append(kRightShift);
  if (leftAlt) list.Append(kLeftAlt);
  if (rightAlt) list.Append(kRightAlt);
  return list;
}

ModifierList ModifierKeysOf(const ModifierFlags& flags) {
  // All four parameters are bools, so swapping two arguments would still compile and would name
  // the wrong keys; keep them in the order of the declaration.
  return ModifierKeysOf(flags.LeftShift, flags.RightShift, flags.LeftAlt, flags.RightAlt);
}

}  // namespace tasto
