#include "config/config_file.h"

#include <algorithm>
#include <array>

#include "config/config_recovery.h"
#include "dos/run_time_error.h"
#include "input/polish_font.h"
#include "run/run_state.h"
#include "screen/screen.h"

namespace tasto {

namespace {

constexpr std::size_t kMaxLineLength = 255;

enum class Kind { kSwitch, kForeground, kBackground, kMode };

// The standing lines of the file around the key lines. Each colour legend line is 77
// characters; the blanks after the ";" centre it under the heading.
constexpr std::string_view kSoundHeading[] = {
    "; ***** DZWIEK *****",
    "; 0 - wylaczony, 1 - wlaczony",
};
constexpr std::string_view kColourHeading[] = {
    "; ***** KOLORY *****",
    ";        0 - czarny, 1 - niebieski, 2 - zielony, 3 - popielaty, 4 - czerwony,",
    ";              5 - karmazynowy, 6 - brazowy, 7 - jasnoszary, 8 - ciemnoszary,",
    ";                 9 - jasnoniebieski, 10 - jasnozielony, 11 - jasnopopielaty,",
    ";           12 - jasnoczerwony, 13 - jasnokarmazynowy, 14 - zolty, 15 - bialy",
    "; Znaki moga przyjmowac wartosci: 0 - 15, natomiast tlo: 0 - 7;",
};
static_assert(kColourHeading[1].size() == 77 && kColourHeading[2].size() == 77 &&
              kColourHeading[3].size() == 77 && kColourHeading[4].size() == 77);
constexpr std::string_view kModeHeading[] = {
    "; ***** PL *****",
    "; 1 - emulacja programowa, 2 - zainstalowane sprzetowo (na karcie Hercules)",
    "; 3 - wersja polskawa",
};

constexpr int kFirstColourKey = 3;  // index of KolorTla-znaki
constexpr int kModeKey = 29;

// The 30 key names in file order.
const std::array<std::string, kConfigKeyCount>& Keys() {
  static const std::array<std::string, kConfigKeyCount> keys = [] {
    std::array<std::string, kConfigKeyCount> names;
    names[0] = "DzwiekBledu";
    names[1] = "DzwiekNaukaStuk";
    names[2] = "DzwiekNaukaBlad";
    for (int i = 0; i < kScreenElementCount; ++i) {
      names[kFirstColourKey + 2 * i] = std::string(kScreenElements[i].stem) + "-znaki";
      names[kFirstColourKey + 2 * i + 1] = std::string(kScreenElements[i].stem) + "-tlo";
    }
    names[kModeKey] = "PolskieLitery";
    return names;
  }();
  return keys;
}

Kind KindOf(int index) {
  if (index < kFirstColourKey) return Kind::kSwitch;
  if (index == kModeKey) return Kind::kMode;
  return (index - kFirstColourKey) % 2 == 0 ? Kind::kForeground : Kind::kBackground;
}

bool ValueFits(Kind kind, std::string_view v) {
  const auto digit_in = [](char c, char low, char high) { return c >= low && c <= high; };
  switch (kind) {
    case Kind::kSwitch:
      return v == "0" || v == "1";
    case Kind::kBackground:
      return v.size() == 1 && digit_in(v[0], '0', '7');
    case Kind::kForeground:
      // 0..9, 00..05 and 10..15: never above 15.
      if (v.size() == 1) return digit_in(v[0], '0', '9');
      return v.size() == 2 && digit_in(v[0], '0', '1') && digit_in(v[1], '0', '5');
    case Kind::kMode:
      return v.size() == 1 && digit_in(v[0], '1', '3');
  }
  return false;
}

std::uint8_t Number(std::string_view v) {
  unsigned n = 0;
  for (char c : v) n = n * 10 + static_cast<unsigned>(c - '0');
  return static_cast<std::uint8_t>(n);
}

// Splits the file's text into lines. A line ends at CR LF, at a lone LF or a lone CR (files
// edited elsewhere keep working), and the text ends at the DOS end-of-file mark (Ctrl+Z) if
// it has one. Each line is cut to its first 255 characters.
template <class OnLine>
bool ForEachLine(std::string_view text, OnLine on_line) {
  if (const std::size_t eof = text.find('\x1A'); eof != std::string_view::npos)
    text = text.substr(0, eof);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    if (!on_line(text.substr(pos, std::min(end - pos, kMaxLineLength)))) return false;
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return true;
}

// Writes the refused line between double quotes as its characters: a backspace or a bell
// in it must not change what the user is shown, so control codes show their glyphs.
void ShowRejectedLine(std::string_view line) {
  Write("\"");
  pc::TextScreen& screen = TheMachine().Screen();
  for (const char c : line) screen.PutGlyph(static_cast<std::uint8_t>(c));
  WriteLine("\"");
}

}  // namespace

std::string ConfigFileText(const Settings& from, ConfigValueTexts& values) {
  values[0] = from.DzwiekBledu ? "1" : "0";
  values[1] = from.DzwiekNaukaStuk ? "1" : "0";
  values[2] = from.DzwiekNaukaBlad ? "1" : "0";
  for (int i = 0; i < kScreenElementCount; ++i) {
    values[kFirstColourKey + 2 * i] = std::to_string(from.colours[i].znaki);
    values[kFirstColourKey + 2 * i + 1] = std::to_string(from.colours[i].tlo);
  }
  switch (from.polishMode) {
    case PolishMode::kSoftwareFont: values[kModeKey] = "1"; break;
    case PolishMode::kHerculesHardware: values[kModeKey] = "2"; break;
    case PolishMode::kPlainLetters: values[kModeKey] = "3"; break;
  }

  std::string out;
  const auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  const auto key_lines = [&](int first, int last) {
    for (int i = first; i <= last; ++i) line(Keys()[i] + "=" + values[i]);
  };
  for (std::string_view text : kSoundHeading) line(text);
  line("");
  key_lines(0, kFirstColourKey - 1);
  line("");
  line("");
  for (std::string_view text : kColourHeading) line(text);
  line("");
  key_lines(kFirstColourKey, kModeKey - 1);
  line("");
  line("");
  for (std::string_view text : kModeHeading) line(text);
  line("");
  key_lines(kModeKey, kModeKey);
  return out;
}

ConfigReadResult ParseConfigText(std::string_view text, const Settings& start,
                                 ConfigValueTexts& values) {
  ConfigReadResult result{ConfigReadResult::Outcome::kAccepted, {}, start};
  int accepted = 0;
  std::array<bool, kConfigKeyCount> given{};
  const bool whole = ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return true;
    for (int i = 0; i < kConfigKeyCount; ++i) {
      const std::string& key = Keys()[i];
      if (!line.starts_with(key)) continue;
      // The character after the key is the separator, whatever it is.
      const std::string_view value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
      if (!ValueFits(KindOf(i), value)) break;
      values[i] = value;
      given[i] = true;
      ++accepted;
      return true;
    }
    result.outcome = ConfigReadResult::Outcome::kRejectedLine;
    result.rejected_line = line;
    return false;
  });
  if (!whole) return result;
  // 30 accepted lines, and every key among them: a key given twice cannot stand in for a
  // missing one (its setting would come from no line of the file).
  if (accepted != kConfigKeyCount || std::find(given.begin(), given.end(), false) != given.end()) {
    result.outcome = ConfigReadResult::Outcome::kIncomplete;
    return result;
  }

  Settings& s = result.settings;
  s.DzwiekBledu = values[0] != "0";
  s.DzwiekNaukaStuk = values[1] != "0";
  s.DzwiekNaukaBlad = values[2] != "0";
  for (int i = 0; i < kScreenElementCount; ++i) {
    s.colours[i].znaki = Number(values[kFirstColourKey + 2 * i]);
    s.colours[i].tlo = Number(values[kFirstColourKey + 2 * i + 1]);
  }
  // An empty value text (the key never seen in this run) leaves the mode as it was.
  const std::string& mode = values[kModeKey];
  if (!mode.empty()) {
    if (mode[0] == '1') s.polishMode = PolishMode::kSoftwareFont;
    else if (mode[0] == '2') s.polishMode = PolishMode::kHerculesHardware;
    else if (mode[0] == '3') s.polishMode = PolishMode::kPlainLetters;
  }
  return result;
}

void WriteConfigFile() {
  RunState& run = TheRun();
  WriteProgramFile(kConfigFileName, ConfigFileText(run.settings, run.configValueTexts));
}

void ReadConfigFile() {
  RunState& run = TheRun();
  const ConfigReadResult result = ParseConfigText(
      ReadProgramFile(kConfigFileName, kMaxConfigFileBytes), run.settings, run.configValueTexts);
  switch (result.outcome) {
    case ConfigReadResult::Outcome::kRejectedLine:
      ShowRejectedLine(result.rejected_line);
      WriteLine("Nie rozumiem co znaczy powyzszy zapis w pliku TAST.CFG.");
      ConfigRecoveryPrompt();
      return;
    case ConfigReadResult::Outcome::kIncomplete:
      WriteLine("Z przykroscia stwierdzam, ze plik TAST.CFG jest niekompletny.");
      ConfigRecoveryPrompt();
      return;
    case ConfigReadResult::Outcome::kAccepted:
      run.settings = result.settings;
      if (run.settings.polishMode == PolishMode::kSoftwareFont) LoadPolishFont();
      return;
  }
}

}  // namespace tasto
