/*
 * Checks the table that gives each typable Mazovia character its key, modifier keys and legend,
 * and the lookups built on it. Single characters are looked up first, then the table is walked as
 * a whole for completeness and for the rule of each row group. The same rows are compared with the
 * chords of the scripted typist under both Alt rules. The last tests cover the conversion between
 * modifier lists and flags, which the earlier checks themselves rely on, and the size limit of a
 * list.
 */
#include "keyboard/char_key_table.h"

#include <bit>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/touch_typist.h"
#include "pc/scan_codes.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

// A Mazovia character is a single byte, so the first byte of the literal is the whole code. The
// argument must not be empty.
std::uint8_t Code(std::string_view mazovia) { return static_cast<std::uint8_t>(mazovia[0]); }

// Puts the codes as numbers into failure messages: the list 7, 129 gives "{ 7 129 }", an empty one
// "{ }".
std::string Describe(const ModifierList& list) {
  std::string out = "{";
  for (std::uint8_t code : list) out += " " + std::to_string(code);
  return out + " }";
}

// Left half of the keyboard by scan code, as the touch-typing rule divides it.
bool OnLeftHalf(std::uint8_t key) {
  // The four ranges are the keys 1 to 6, Q to T, A to G and Z to B. Any other code counts as right
  // half, so key 7 with code 8 is already a right-hand key, and so are Space, Enter and Backspace,
  // whose rows take no modifier.
  return (key >= 2 && key <= 7) || (key >= 16 && key <= 20) || (key >= 30 && key <= 34) ||
         (key >= 44 && key <= 48);
}

// One expected row: the key's make code, the modifiers to hold with it and which of the key's
// legends the character is.
struct LookUpCase {
  std::uint8_t character;
  std::uint8_t keyCode;
  ModifierList modifierKeys;
  KeyFace legend;
};

TEST(LookUpCharKey, GivesTheRowOfEachCharacter) {
  // The cases sit on both sides of the split between the hands. 'B' on key 48 belongs to the left
  // hand and takes the right Shift, while 'N' on key 49 takes the left one. Alt follows the same
  // split: "ó" on key 24 takes the left Alt, "ę" on key 18 the right.
  const LookUpCase cases[] = {
      {'Q', 16, {kRightShift}, kUpperCharacter},
      {'q', 16, {}, kLowerCharacter},
      {'&', 8, {kLeftShift}, kUpperCharacter},   // key 7: right half
      {'^', 7, {kRightShift}, kUpperCharacter},  // key 6: left half
      {'B', 48, {kRightShift}, kUpperCharacter}, // the last key of the left hand
      {'N', 49, {kLeftShift}, kUpperCharacter},  // the first of the right
      {'"', 40, {kLeftShift}, kUpperCharacter},
      {'?', 53, {kLeftShift}, kUpperCharacter},
      {'\'', 40, {}, kLowerCharacter},
      {Code("ó"_mz), 24, {kLeftAlt}, kSmallPolishLetter},
      {Code("Ó"_mz), 24, {kLeftShift, kLeftAlt}, kCapitalPolishLetter},
      {Code("ę"_mz), 18, {kRightAlt}, kSmallPolishLetter},
      {Code("Ę"_mz), 18, {kRightShift, kRightAlt}, kCapitalPolishLetter},
      {Code("ź"_mz), 45, {kRightAlt}, kSmallPolishLetter},
      {Code("Ż"_mz), 44, {kRightShift, kRightAlt}, kCapitalPolishLetter},
      {' ', 57, {}, kBothCharacters},
      {13, 28, {}, kBothCharacters},
      {8, 14, {}, kBothCharacters},
  };
  for (const LookUpCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "character " << int(c.character));
    const std::optional<CharKeyEntry> entry = LookUpCharKey(c.character);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->character, c.character);
    EXPECT_EQ(entry->keyCode, c.keyCode);
    EXPECT_EQ(entry->modifierKeys, c.modifierKeys) << Describe(entry->modifierKeys);
    EXPECT_EQ(entry->legend, c.legend);

    std::uint8_t key = 0;
    // All four flags start as true, so a flag the lookup failed to clear would show. The result
    // must equal the modifier list of the row turned into flags, which ties the two forms of the
    // lookup together.
    ModifierFlags required{true, true, true, true};
    EXPECT_TRUE(LookUpCharKey(c.character, key, required));
    EXPECT_EQ(key, c.keyCode);
    EXPECT_EQ(required, RequiredModifiers(c.modifierKeys));
  }
}

TEST(LookUpCharKey, SaysSoForACharacterWithoutARow) {
  const std::uint8_t missing[] = {'\t', '`', '~', '\\', '|', 0, 10, 127, 128, 130, 255,
                                  // codes the Hercules card shows Polish letters with
                                  155, 239, 254};
  for (std::uint8_t character : missing) {
    SCOPED_TRACE(::testing::Message() << "character " << int(character));
    EXPECT_FALSE(LookUpCharKey(character).has_value());
    // Starting from 99 and four true flags proves that a failed lookup overwrites its outputs: the
    // key becomes 0 and all flags false, so nothing of an earlier character is left in them.
    std::uint8_t key = 99;
    ModifierFlags required{true, true, true, true};
    EXPECT_FALSE(LookUpCharKey(character, key, required));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(required, ModifierFlags{});
  }
}

TEST(CharKeyTable, HoldsEveryTypableCharacterExactlyOnce) {
  // Backspace and Enter are added by hand. Codes 32 to 126 are 95 characters, less the four
  // without a row 91, so 93 rows come before the Polish letters are counted.
  std::set<std::uint8_t> expected = {8, 13};
  for (int c = 32; c < 127; ++c)
    if (c != '`' && c != '~' && c != '\\' && c != '|') expected.insert(static_cast<std::uint8_t>(c));
  for (const text::PolishLetter& p : text::kMazoviaPolish) expected.insert(p.code);
  ASSERT_EQ(expected.size(), kCharKeyRows);

  // A multiset keeps duplicates that a set would swallow. Comparing the contents as a set finds
  // missing or extra characters, and the counts then find a character that has two rows.
  std::multiset<std::uint8_t> found;
  for (const CharKeyEntry& entry : CharKeyTable) found.insert(entry.character);
  EXPECT_EQ(std::set<std::uint8_t>(found.begin(), found.end()), expected);
  for (std::uint8_t c : expected) EXPECT_EQ(found.count(c), 1u) << "character " << int(c);
}

TEST(CharKeyTable, EveryRowFollowsTheRuleOfItsGroup) {
  for (std::size_t i = 0; i < kCharKeyRows; ++i) {
    const CharKeyEntry& entry = CharKeyTable[i];
    // Rows are counted from 1 here while the table index starts at 0. Row 49, the first shifted
    // one, has index 48 and is paired with index 0; row 103, the first capital Polish letter, has
    // index 102 and is paired with index 93, which is row 94. Reordering the table or adding a row
    // inside a group breaks these distances.
    const int row = static_cast<int>(i) + 1;
    SCOPED_TRACE(::testing::Message() << "row " << row << ", character " << int(entry.character));
    const bool left = OnLeftHalf(entry.keyCode);
    // Both modifiers belong to the hand that does not strike the key, so a capital Polish letter
    // has its Shift and its Alt on the same side.
    const ModifierCode shift = left ? kRightShift : kLeftShift;
    const ModifierCode alt = left ? kRightAlt : kLeftAlt;
    if (row <= 45) {
      EXPECT_TRUE(entry.modifierKeys.empty());
      EXPECT_EQ(entry.legend, kLowerCharacter);
    } else if (row <= 48) {
      EXPECT_TRUE(entry.modifierKeys.empty());
      EXPECT_EQ(entry.legend, kBothCharacters);
    } else if (row <= 93) {
      // The n-th shifted character is on the key of the n-th unshifted one.
      EXPECT_EQ(entry.keyCode, CharKeyTable[i - 48].keyCode);
      EXPECT_EQ(entry.modifierKeys, ModifierList{shift}) << Describe(entry.modifierKeys);
      EXPECT_EQ(entry.legend, kUpperCharacter);
    } else if (row <= 102) {
      EXPECT_EQ(entry.modifierKeys, ModifierList{alt}) << Describe(entry.modifierKeys);
      EXPECT_EQ(entry.legend, kSmallPolishLetter);
    } else {
      // The capital is on the key of its small letter, nine rows up.
      EXPECT_EQ(entry.keyCode, CharKeyTable[i - 9].keyCode);
      EXPECT_EQ(entry.modifierKeys, (ModifierList{shift, alt})) << Describe(entry.modifierKeys);
      EXPECT_EQ(entry.legend, kCapitalPolishLetter);
    }
  }
}

// The scripted machine types text the way a touch typist does; its idea of each character's
// key and modifiers must be the table's under either Alt rule, or scripted lessons would be
// judged wrong.
TEST(CharKeyTable, AgreesWithTheScriptedTypist) {
  // A name outside these four becomes 0 and is still handed to Append, so an unexpected modifier
  // is not passed over in silence.
  const auto modifier_code = [](std::string_view name) -> std::uint8_t {
    if (name == "LShift") return kLeftShift;
    if (name == "RShift") return kRightShift;
    if (name == "LAlt") return kLeftAlt;
    if (name == "RAlt") return kRightAlt;
    return 0;
  };
  for (const PolishLetterAlt rule : {PolishLetterAlt::kOtherHand, PolishLetterAlt::kRightAlt}) {
    for (const CharKeyEntry& row : CharKeyTable) {
      SCOPED_TRACE(::testing::Message() << "character " << int(row.character) << " rule " << int(rule));
      // The loop's row only supplies the character; the modifiers must come from the lookup, since
      // the table itself holds those of the other-hand rule. The result is dereferenced unchecked,
      // which relies on each character of the table being found under either rule.
      const CharKeyEntry entry = *LookUpCharKey(row.character, rule);
      // The typist writes the line break and Backspace as the control characters they are.
      const char32_t c = entry.character == 13  ? U'\n'
                         : entry.character == 8 ? U'\b'
                                                : text::MazoviaToUnicode(entry.character);
      app::TypistChord chord;
      ASSERT_TRUE(app::ChordForCharacter(c, chord, rule));
      const std::optional<pc::KeyName> key = pc::FindKey(chord.key);
      ASSERT_TRUE(key.has_value()) << chord.key;
      // The make code alone is not enough: the keypad Enter sends 28 too, but behind the prefix
      // 224.
      EXPECT_FALSE(key->extended);
      EXPECT_EQ(key->make, entry.keyCode) << chord.key;
      ModifierList pressed;
      for (std::string_view m : chord.modifiers) pressed.Append(modifier_code(m));
      EXPECT_EQ(pressed, entry.modifierKeys) << Describe(pressed);
    }
  }
}

// Under the right-Alt rule every Polish letter takes the right Alt, its capital the Shift of
// the other hand as before; nothing else changes.
TEST(LookUpCharKey, UnderTheRightAltRuleGivesEveryPolishLetterTheRightAlt) {
  for (const CharKeyEntry& row : CharKeyTable) {
    SCOPED_TRACE(::testing::Message() << "character " << int(row.character));
    const CharKeyEntry entry = *LookUpCharKey(row.character, PolishLetterAlt::kRightAlt);
    EXPECT_EQ(entry.keyCode, row.keyCode);
    EXPECT_EQ(entry.legend, row.legend);
    // The flags under the default rule are set against those under the right-Alt rule. Shift must
    // be the same in both, the left Alt must be gone from each row, and the right Alt must be set
    // for Polish letters and for nothing else.
    const ModifierFlags before = RequiredModifiers(row.modifierKeys);
    const ModifierFlags after = RequiredModifiers(entry.modifierKeys);
    const bool polish = row.legend == kSmallPolishLetter || row.legend == kCapitalPolishLetter;
    EXPECT_EQ(after.LeftShift, before.LeftShift);
    EXPECT_EQ(after.RightShift, before.RightShift);
    EXPECT_FALSE(after.LeftAlt);
    EXPECT_EQ(after.RightAlt, polish);
    std::uint8_t key = 0;
    ModifierFlags required;
    ASSERT_TRUE(LookUpCharKey(row.character, key, required, PolishLetterAlt::kRightAlt));
    EXPECT_EQ(required, after);
  }
  // Key 24 is in the right half, so the default gives left Shift and left Alt; here only the Alt
  // changes sides.
  EXPECT_EQ(LookUpCharKey(Code("Ó"_mz), PolishLetterAlt::kRightAlt)->modifierKeys,
            (ModifierList{kLeftShift, kRightAlt}));
}

TEST(RequiredModifiers, SetsTheFlagOfEachCodeFound) {
  struct Case {
    ModifierList list;
    ModifierFlags flags;
  };
  // The flags are written in the order left Shift, right Shift, left Alt, right Alt. The codes in
  // a list may come in any order, as the case with Alt before Shift shows.
  const Case cases[] = {
      {{}, {}},
      {{kLeftShift}, {true, false, false, false}},
      {{kRightShift, kRightAlt}, {false, true, false, true}},
      {{kLeftAlt, kLeftShift}, {true, false, true, false}},
      {{kRightAlt, kLeftAlt, kRightShift, kLeftShift}, {true, true, true, true}},
      {{7, 129, kLeftAlt, 134}, {false, false, true, false}},  // other bytes are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(RequiredModifiers(c.list), c.flags) << Describe(c.list);
}

TEST(ModifierKeysOf, ListsTheSetFlagsInCodeOrder) {
  EXPECT_EQ(ModifierKeysOf(false, true, true, false), (ModifierList{kRightShift, kLeftAlt}));
  EXPECT_EQ(ModifierKeysOf(false, false, false, false), ModifierList{});
  EXPECT_EQ(ModifierKeysOf(true, true, true, true),
            (ModifierList{kLeftShift, kRightShift, kLeftAlt, kRightAlt}));
  // Runs through all 16 combinations and back. For bits = 6 the right Shift and left Alt are set,
  // and the list must hold two codes. The size check is needed because RequiredModifiers ignores
  // foreign codes and would not reveal a repeated one.
  for (int bits = 0; bits < 16; ++bits) {
    const ModifierFlags flags{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    EXPECT_EQ(RequiredModifiers(ModifierKeysOf(flags)), flags) << bits;
    EXPECT_EQ(ModifierKeysOf(flags).size(), static_cast<std::size_t>(std::popcount(static_cast<unsigned>(bits))));
  }
}

TEST(ModifierList, HoldsAtMostFourCodes) {
  // The fifth code is dropped on construction and the first four stay in place. Append on a full
  // list returns false and leaves it unchanged, so a caller learns of the lost code only from that
  // result.
  const ModifierList five = {kLeftShift, kRightShift, kLeftAlt, kRightAlt, kLeftShift};
  EXPECT_EQ(five.size(), 4u);
  EXPECT_EQ(five[3], kRightAlt);
  ModifierList list = five;
  EXPECT_FALSE(list.Append(kLeftShift));
  EXPECT_EQ(list, five);
}

}  // namespace
}  // namespace tasto
