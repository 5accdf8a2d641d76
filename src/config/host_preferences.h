// The host's preferences file, tastopisarz.ini: choices of the host around the program (which
// Alt types the Polish letters, whether the introduction plays), apart from TAST.CFG, whose
// keys are the program's own. A text a person edits:
//
//   # a comment (a line whose first character other than a blank is '#')
//   polish_letters = right-alt
//   intro = first
//   name = Ania Nowak
//
// One `key = value` a line, blanks around either ignored, blank lines and comments skipped,
// LF or CR LF line ends, a UTF-8 byte order mark at the start allowed. A line that is none of
// these, or a known key with a value it does not take, is a problem named by its line number
// and otherwise ignored (the key keeps its default); a key this version does not know is kept
// as it is (a later version's, or a note of the user's). The same line format serves the
// program folder's record of what the program has done there (tastopisarz.state).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/settings.h"

namespace tasto {

// One `key = value` line as it stands in a file.
struct KeyValueLine {
  int line = 0;  // from 1
  std::string key;
  std::string value;
};

// What is wrong with a line: not `key = value` at all, no key before the '=', or a value
// a known key does not take (value then holds it).
struct PreferenceProblem {
  enum class Kind : std::uint8_t { kNotKeyValue, kNoKey, kBadValue };
  int line = 0;
  Kind kind = Kind::kNotKeyValue;
  std::string key;
  std::string value;
};

// The lines of a text; problems gets one entry for each line that is not `key = value`.
std::vector<KeyValueLine> ReadKeyValueLines(std::string_view text, std::vector<PreferenceProblem>& problems);

// The text with key set to value: the first line of key rewritten (its later lines, which the
// reader would overrule, dropped), or a line appended; every other line (comments and unknown
// keys too) stays as it was.
std::string WithKeyValue(std::string_view text, std::string_view key, std::string_view value);

// intro: always plays the introduction at every start (the program's own behaviour), first
// only at the first start in a program folder, never goes straight to the menu.
enum class IntroChoice : std::uint8_t { kAlways, kFirst, kNever };

struct HostPreferences {
  PolishLetterAlt polishLetters = PolishLetterAlt::kOtherHand;
  IntroChoice intro = IntroChoice::kAlways;
  // The learner's name, as a class report shows it: UTF-8 of at most kMostNameCharacters
  // characters, no control characters; empty when unset (the report names the folder).
  std::string name;
};
inline constexpr std::size_t kMostNameCharacters = 60;

// Every preference: its key, the values it takes (the first the default) and what it does,
// for the help texts and the tests.
struct PreferenceKey {
  std::string_view key;
  std::array<std::string_view, 3> values;  // unused ones empty
};
extern const std::array<PreferenceKey, 3> kPreferenceKeys;  // name takes any text it allows

// The preferences a file's text gives, with the problems of its lines.
HostPreferences ParsePreferences(std::string_view text, std::vector<PreferenceProblem>& problems);

// The program folder's record (tastopisarz.state): whether it notes the introduction as played
// there, and the record with that note added (every other line kept).
bool IntroPlayedBefore(std::string_view record);
std::string WithIntroPlayed(std::string_view record);

// A value as the command line or the file spells it; none when it is not one.
std::optional<PolishLetterAlt> PolishLetterAltNamed(std::string_view value);
std::optional<IntroChoice> IntroChoiceNamed(std::string_view value);
std::string_view NameOf(PolishLetterAlt value);
std::string_view NameOf(IntroChoice value);

}  // namespace tasto
