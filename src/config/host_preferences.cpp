/*
 * Turns the text of a `key = value` file into preferences, and rewrites such a text with one key
 * changed. Reading and rewriting share one line splitter, one trimmer and one test for lines to
 * skip, so both find a key in the same lines. A parse collects the lines first and then checks the
 * values of known keys in file order, so a later good value overrules an earlier one. The
 * functions work on text passed in, with no file access and no state kept between calls.
 */
#include "config/host_preferences.h"

#include "text/code_page.h"

namespace tasto {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kIntroPlayedKey = "intro_played";

// Strips blanks and tabs from both ends; a text of nothing else gives an empty view. For " a b "
// the first kept index is 1 and the last is 3, so 3 characters from index 1 remain.
std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Calls line(number, text) for each line of text, without its line end.
template <typename F>
void ForEachLine(std::string_view text, F line) {
  // A mark left in place would become part of the first line's key, which would then match no
  // known key.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view one = text.substr(0, end);
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    line(++number, one);
    // A last line without a line end still counts, while a text that ends in a line end gives no
    // extra empty line after it.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool Skipped(std::string_view trimmed) { return trimmed.empty() || trimmed[0] == '#'; }

// A name fit to be shown in a terminal, a page and a table: well-formed UTF-8 of at most
// kMostNameCharacters characters, none of them a control character (C0, DEL, C1).
bool FitName(std::string_view name) {
  // DecodeUtf8 is given i to move on, since the loop itself counts only characters: 60 letters of
  // two bytes each still fit. An empty name passes, so `name =` clears an earlier one.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++characters) {
    const std::optional<char32_t> c = text::DecodeUtf8(name, i);
    if (!c || *c < 0x20 || (*c >= 0x7F && *c < 0xA0)) return false;
  }
  return characters <= kMostNameCharacters;
}

}  // namespace

// ParsePreferences does not consult this table, so a new value also needs its spelling in the
// matching Named and NameOf functions.
const std::array<PreferenceKey, 3> kPreferenceKeys = {{
    {"polish_letters", {"other-hand-alt", "right-alt", ""}},
    {"intro", {"always", "first", "never"}},
    {"name", {"", "", ""}},
}};

std::vector<KeyValueLine> ReadKeyValueLines(std::string_view text, std::vector<PreferenceProblem>& problems) {
  std::vector<KeyValueLine> lines;
  ForEachLine(text, [&](int number, std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (Skipped(trimmed)) return;
    // The first '=' divides the line, so `name = a=b` gives the value `a=b`.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back({number, PreferenceProblem::Kind::kNotKeyValue, {}, std::string(trimmed)});
      return;
    }
    const std::string_view key = Trim(trimmed.substr(0, equals));
    const std::string_view value = Trim(trimmed.substr(equals + 1));
    if (key.empty()) {
      problems.push_back({number, PreferenceProblem::Kind::kNoKey, {}, std::string(value)});
      return;
    }
    lines.push_back({number, std::string(key), std::string(value)});
  });
  return lines;
}

std::string WithKeyValue(std::string_view text, std::string_view key, std::string_view value) {
  const std::string new_line = std::string(key) + " = " + std::string(value);
  std::string out;
  bool written = false;
  // One CR LF anywhere makes every line of the result end that way, including a last line that had
  // no line end.
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  const std::string_view eol = crlf ? "\r\n" : "\n";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) out += kByteOrderMark;
  ForEachLine(text, [&](int, std::string_view line) {
    const std::string_view trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    if (!Skipped(trimmed) && equals != std::string_view::npos && Trim(trimmed.substr(0, equals)) == key) {
      if (written) return;
      out.append(new_line).append(eol);
      written = true;
      return;
    }
    out.append(line).append(eol);
  });
  if (!written) out.append(new_line).append(eol);
  return out;
}

bool IntroPlayedBefore(std::string_view record) {
  std::vector<PreferenceProblem> ignored;
  // One yes line is enough, whatever other lines of the key say.
  for (const KeyValueLine& line : ReadKeyValueLines(record, ignored))
    if (line.key == kIntroPlayedKey && line.value == "yes") return true;
  return false;
}

std::string WithIntroPlayed(std::string_view record) { return WithKeyValue(record, kIntroPlayedKey, "yes"); }

std::optional<PolishLetterAlt> PolishLetterAltNamed(std::string_view value) {
  if (value == "other-hand-alt") return PolishLetterAlt::kOtherHand;
  if (value == "right-alt") return PolishLetterAlt::kRightAlt;
  return std::nullopt;
}

std::optional<IntroChoice> IntroChoiceNamed(std::string_view value) {
  if (value == "always") return IntroChoice::kAlways;
  if (value == "first") return IntroChoice::kFirst;
  if (value == "never") return IntroChoice::kNever;
  return std::nullopt;
}

std::string_view NameOf(PolishLetterAlt value) {
  return value == PolishLetterAlt::kRightAlt ? "right-alt" : "other-hand-alt";
}

std::string_view NameOf(IntroChoice value) {
  switch (value) {
    case IntroChoice::kFirst: return "first";
    case IntroChoice::kNever: return "never";
    case IntroChoice::kAlways: break;
  }
  return "always";
}

HostPreferences ParsePreferences(std::string_view text, std::vector<PreferenceProblem>& problems) {
  HostPreferences preferences;
  for (const KeyValueLine& line : ReadKeyValueLines(text, problems)) {
    // Stays true for an unknown key, which is thus passed over without a problem.
    bool taken = true;
    if (line.key == "polish_letters") {
      const std::optional<PolishLetterAlt> value = PolishLetterAltNamed(line.value);
      if (value) preferences.polishLetters = *value;
      taken = value.has_value();
    } else if (line.key == "intro") {
      const std::optional<IntroChoice> value = IntroChoiceNamed(line.value);
      if (value) preferences.intro = *value;
      taken = value.has_value();
    } else if (line.key == "name") {
      taken = FitName(line.value);
      if (taken) preferences.name = line.value;
    }
    if (!taken) problems.push_back({line.line, PreferenceProblem::Kind::kBadValue, line.key, line.value});
  }
  return preferences;
}

}  // namespace tasto
