/*
 * Turns a replay script into events on a scripted machine in two stages. LoadScript reads the text
 * line by line, checks each command and stores its effect as a closure; only after the last line
 * has passed are the closures run, in script order. The first bad line ends the work with its
 * number and a message, leaving the machine as it was. Printing commands are deferred once more,
 * since their closures merely register a print for a later moment of the program's run.
 */
#include "app/replay_script.h"

#include <charconv>
#include <functional>
#include <vector>

#include "app/messages.h"
#include "app/touch_typist.h"
#include "pc/scan_codes.h"

namespace tasto::app {
namespace {

// The result is a view into the caller's text, not a copy. A carriage return is dropped at the end
// only.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  // Trimming on each round skips runs of blanks, so "press  a b" gives press, a and b with no
  // empty words between.
  while (!(s = Trim(s)).empty()) {
    const std::size_t end = s.find_first_of(" \t");
    words.push_back(s.substr(0, end));
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  }
  return words;
}

std::optional<std::uint64_t> Number(std::string_view s) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character that is no digit, so the end must be checked too:
  // "12x" parses as 12 but is refused. Empty text, a sign and a value beyond 64 bits are refused
  // as well.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// `type` text with its escapes resolved; empty on an unknown escape.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the text has none and
    // counts as a bad escape.
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'b': out += '\b'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string FormatSounds(const std::vector<pc::SoundChange>& sounds) {
  std::string out;
  // A frequency of 0 means silence: a change to 440 at 120 ms prints "t=120 440", and one to 0 at
  // 200 ms prints "t=200 off".
  for (const pc::SoundChange& s : sounds)
    out += "t=" + std::to_string(s.time_ms) + " " + (s.hz ? std::to_string(s.hz) : "off") + "\n";
  return out;
}

std::optional<ScriptError> LoadScript(pc::ScriptedMachine& machine, std::string_view script, std::ostream& out,
                                      PolishLetterAlt rule) {
  // First pass: check every line and collect what to do; the machine is touched only when
  // the whole script is good.
  std::vector<std::function<void()>> steps;
  int line_number = 0;
  while (!script.empty()) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the script file.
    ++line_number;
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    // The type command takes its text from line, not from trimmed, so without this a script with
    // Windows line ends would carry a carriage return into the typed text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    // A '#' starts a comment only as the first character after leading blanks; "type #1" types it.
    if (trimmed.empty() || trimmed.front() == '#') continue;

    const std::vector<std::string_view> words = Words(trimmed);
    const std::string_view command = words[0];
    const auto error = [&](std::string message) {
      return ScriptError{line_number, std::move(message)};
    };
    if (command == "type") {
      // Everything after the first blank, blanks included.
      const std::size_t blank = line.find_first_of(" \t", line.find("type") + 4);
      const std::string_view raw = blank == std::string_view::npos ? "" : line.substr(blank + 1);
      const std::optional<std::string> text = Unescape(raw);
      if (!text) return error(Tr("bad escape in type text (use \\n, \\b or \\\\)"));
      std::vector<std::string> chords;
      if (!ChordsForText(*text, chords, rule)) return error(Tr("type text has a character with no key"));
      steps.push_back([&machine, chords] {
        for (const std::string& chord : chords) machine.Press(chord);
      });
    } else if (command == "press" || command == "down" || command == "up") {
      if (words.size() < 2) return error(Tr("%s needs a key", {command}));
      // One press line may list several chords, each becoming a step of its own, while down and up
      // take exactly one key.
      if (command != "press" && words.size() != 2) return error(Tr("%s takes one key", {command}));
      for (std::size_t i = 1; i < words.size(); ++i) {
        // A chord is tested by pressing it on a throwaway machine, which leaves the real one
        // untouched during the checking pass. down and up name a single key, so looking it up is
        // enough.
        pc::ScriptedMachine probe;
        const bool ok = command == "press" ? probe.Press(words[i]) : pc::FindKey(words[i]).has_value();
        if (!ok) return error(Tr("unknown key in '%s'", {words[i]}));
        const std::string key(words[i]);
        if (command == "press") steps.push_back([&machine, key] { machine.Press(key); });
        if (command == "down") steps.push_back([&machine, key] { machine.Down(key); });
        if (command == "up") steps.push_back([&machine, key] { machine.Up(key); });
      }
    } else if (command == "wait" || command == "pace") {
      const std::optional<std::uint64_t> ms = words.size() == 2 ? Number(words[1]) : std::nullopt;
      if (!ms) return error(Tr("%s needs a number of milliseconds", {command}));
      if (command == "wait")
        steps.push_back([&machine, ms] { machine.Wait(*ms); });
      else
        steps.push_back([&machine, ms] { machine.SetPace(*ms); });
    } else if (command == "screen" || command == "attrs" || command == "sounds") {
      if (words.size() != 1) return error(Tr("%s takes no arguments", {command}));
      std::function<void()> print;
      // These closures hold references to machine and out and run after LoadScript has returned,
      // so both must outlive the program's run. The flush hands each print on at once.
      if (command == "screen") print = [&machine, &out] { out << machine.ScreenText() << std::flush; };
      if (command == "attrs") print = [&machine, &out] { out << machine.Attributes() << std::flush; };
      if (command == "sounds")
        print = [&machine, &out] { out << FormatSounds(machine.TakeSounds()) << std::flush; };
      // At is called only when this step's turn comes, so the print takes its place on the
      // timeline after the keys and waits of the lines above it.
      steps.push_back([&machine, print] { machine.At(print); });
    } else {
      return error(Tr("unknown command '%s'", {command}));
    }
  }
  for (const auto& step : steps) step();
  return std::nullopt;
}

}  // namespace tasto::app
