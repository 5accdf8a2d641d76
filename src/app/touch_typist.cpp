/*
 * Turns text into the key chords a touch typist would press and can play them on a scripted
 * machine. TypeText gets the whole list from ChordsForText, which decodes the text and asks
 * ChordForCharacter for each character's key and modifiers. One character without a chord fails
 * the whole call before any key is pressed.
 */
#include "app/touch_typist.h"

#include <array>
#include <optional>

#include "pc/scan_codes.h"
#include "text/code_page.h"

namespace tasto::app {
namespace {

// The keys of the left hand: their shifted and Polish characters take the right Shift and
// Alt, and the other way round.
bool LeftHandKey(std::string_view key) {
  // The size test below keeps out longer key names, since only one-character keys are listed.
  constexpr std::string_view kLeft = "`123456qwertasdfgzxcvb";
  return key.size() == 1 && kLeft.find(key[0]) != std::string_view::npos;
}

struct ShiftedChar {
  char shifted;
  char key;
};
constexpr std::array<ShiftedChar, 21> kShifted = {{
    {'~', '`'}, {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'},
    {'&', '7'}, {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['},
    {'}', ']'}, {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'},
}};

struct PolishKey {
  char32_t small, capital;
  std::string_view key;
};
// Both ź and ż would belong on z; ż has it, so ź is on x.
constexpr std::array<PolishKey, 9> kPolishKeys = {{
    {U'ą', U'Ą', "a"}, {U'ć', U'Ć', "c"}, {U'ę', U'Ę', "e"}, {U'ł', U'Ł', "l"}, {U'ń', U'Ń', "n"},
    {U'ó', U'Ó', "o"}, {U'ś', U'Ś', "s"}, {U'ź', U'Ź', "x"}, {U'ż', U'Ż', "z"},
}};

std::string_view KeyNameOf(char c) {
  const std::optional<pc::KeyName> key = pc::FindKey(std::string_view(&c, 1));
  return key ? key->name : std::string_view();
}

}  // namespace

bool ChordForCharacter(char32_t c, TypistChord& chord, PolishLetterAlt rule) {
  chord = {};
  switch (c) {
    case U' ': chord.key = "Space"; return true;
    case U'\n': chord.key = "Enter"; return true;
    case U'\b': chord.key = "Backspace"; return true;
    case U'\t': chord.key = "Tab"; return true;
    default: break;
  }
  // Picks the modifier on the side opposite the key: q is in the left hand's list, so Q gives
  // RShift+q, while P gives LShift+p.
  const auto other_hand = [](std::string_view key, std::string_view left, std::string_view right) {
    return LeftHandKey(key) ? right : left;
  };
  if (c < 128) {
    const char ch = static_cast<char>(c);
    if (ch >= 'A' && ch <= 'Z') {
      chord.key = KeyNameOf(static_cast<char>(ch - 'A' + 'a'));
      chord.modifiers = {other_hand(chord.key, "LShift", "RShift")};
      return true;
    }
    for (const ShiftedChar& s : kShifted) {
      if (s.shifted == ch) {
        chord.key = KeyNameOf(s.key);
        chord.modifiers = {other_hand(chord.key, "LShift", "RShift")};
        return true;
      }
    }
    chord.key = KeyNameOf(ch);
    // Whatever is left is typed without a modifier; a character that names no key gives an empty
    // name and so false.
    return !chord.key.empty();
  }
  for (const PolishKey& p : kPolishKeys) {
    if (p.small == c || p.capital == c) {
      chord.key = p.key;
      // Shift is added before Alt, and the joined chord keeps that order: Ł becomes LShift+RAlt+l
      // under kRightAlt and LShift+LAlt+l otherwise.
      if (p.capital == c) chord.modifiers.push_back(other_hand(p.key, "LShift", "RShift"));
      chord.modifiers.push_back(rule == PolishLetterAlt::kRightAlt ? "RAlt" : other_hand(p.key, "LAlt", "RAlt"));
      return true;
    }
  }
  return false;
}

bool ChordsForText(std::string_view utf8, std::vector<std::string>& chords, PolishLetterAlt rule) {
  chords.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 moves i past the character it read, which is why the loop has no step of its own.
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, i);
    TypistChord chord;
    if (!c || !ChordForCharacter(*c, chord, rule)) {
      // Drops the chords gathered so far, so that a failure never leaves a partial list.
      chords.clear();
      return false;
    }
    std::string joined;
    for (std::string_view m : chord.modifiers) joined.append(m).append("+");
    joined.append(chord.key);
    chords.push_back(std::move(joined));
  }
  return true;
}

bool TypeText(pc::ScriptedMachine& machine, std::string_view utf8, PolishLetterAlt rule) {
  std::vector<std::string> chords;
  if (!ChordsForText(utf8, chords, rule)) return false;
  for (const std::string& chord : chords) machine.Press(chord);
  return true;
}

}  // namespace tasto::app
