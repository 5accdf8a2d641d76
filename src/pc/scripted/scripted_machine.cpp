#include "pc/scripted/scripted_machine.h"

#include <algorithm>
#include <array>

#include "pc/scan_codes.h"
#include "text/code_page.h"

namespace pc {
namespace {

// The keys of the left hand: their shifted and Polish characters take the right Shift and
// Alt, and the other way round.
bool LeftHandKey(std::string_view key) {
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
constexpr std::array<PolishKey, 9> kPolishKeys = {{
    {U'ą', U'Ą', "a"}, {U'ć', U'Ć', "c"}, {U'ę', U'Ę', "e"}, {U'ł', U'Ł', "l"}, {U'ń', U'Ń', "n"},
    {U'ó', U'Ó', "o"}, {U'ś', U'Ś', "s"}, {U'ź', U'Ź', "x"}, {U'ż', U'Ż', "z"},
}};

std::string_view KeyNameOf(char c) {
  const std::optional<KeyName> key = FindKey(std::string_view(&c, 1));
  return key ? key->name : std::string_view();
}

}  // namespace

bool ChordForCharacter(char32_t c, TypistChord& chord) {
  chord = {};
  switch (c) {
    case U' ': chord.key = "Space"; return true;
    case U'\n': chord.key = "Enter"; return true;
    case U'\b': chord.key = "Backspace"; return true;
    case U'\t': chord.key = "Tab"; return true;
    default: break;
  }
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
    return !chord.key.empty();
  }
  for (const PolishKey& p : kPolishKeys) {
    if (p.small == c || p.capital == c) {
      chord.key = p.key;
      if (p.capital == c) chord.modifiers.push_back(other_hand(p.key, "LShift", "RShift"));
      chord.modifiers.push_back(other_hand(p.key, "LAlt", "RAlt"));
      return true;
    }
  }
  return false;
}

ScriptedMachine::ScriptedMachine(Options options)
    : Machine(options.card), program_path_(std::move(options.program_path)) {
  SetStartTimeOfDay(options.start_time_of_day_ms);
}

void ScriptedMachine::Key(std::uint8_t make, bool extended, bool release) {
  Event event{cursor_ms_, {}, nullptr};
  if (extended) event.bytes.push_back(kExtendedPrefix);
  event.bytes.push_back(release ? make | kReleaseBit : make);
  events_.push_back(std::move(event));
  cursor_ms_ += pace_ms_;
}

bool ScriptedMachine::Down(std::string_view name) {
  const std::optional<KeyName> key = FindKey(name);
  if (key) Key(key->make, key->extended, false);
  return key.has_value();
}

bool ScriptedMachine::Up(std::string_view name) {
  const std::optional<KeyName> key = FindKey(name);
  if (key) Key(key->make, key->extended, true);
  return key.has_value();
}

bool ScriptedMachine::Press(std::string_view chord) {
  std::vector<KeyName> keys;
  while (true) {
    // "+" alone, or a trailing "+", names the key itself only where it is the last part.
    const std::size_t plus = chord.size() > 1 ? chord.find('+', 1) : std::string_view::npos;
    const std::string_view part = chord.substr(0, plus);
    const std::optional<KeyName> key = FindKey(part);
    if (!key) return false;
    keys.push_back(*key);
    if (plus == std::string_view::npos) break;
    chord.remove_prefix(plus + 1);
  }
  for (const KeyName& key : keys) Key(key.make, key.extended, false);
  Key(keys.back().make, keys.back().extended, true);
  for (auto it = keys.rbegin() + 1; it != keys.rend(); ++it) Key(it->make, it->extended, true);
  return true;
}

bool ScriptedMachine::Type(std::string_view utf8) {
  std::vector<TypistChord> chords;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = text::DecodeUtf8(utf8, i);
    TypistChord chord;
    if (!c || !ChordForCharacter(*c, chord)) return false;
    chords.push_back(chord);
  }
  for (const TypistChord& chord : chords) {
    std::string joined;
    for (std::string_view m : chord.modifiers) joined.append(m).append("+");
    joined.append(chord.key);
    Press(joined);
  }
  return true;
}

void ScriptedMachine::At(std::function<void()> action) {
  events_.push_back({cursor_ms_, {}, std::move(action)});
}

bool ScriptedMachine::PumpInput() {
  bool delivered = false;
  // Keys due now come in; an action waits for Sleep, when the program has gone idle.
  while (next_ < events_.size() && events_[next_].time_ms <= now_ms_ && !events_[next_].action) {
    for (std::uint8_t byte : events_[next_].bytes) DeliverScanByte(byte);
    ++next_;
    delivered = true;
  }
  if (delivered) {
    idle_spins_ = 0;
  } else if (++idle_spins_ > 100000) {
    // A loop that keeps polling without ever sleeping: let the clock move on as a real
    // machine's would.
    idle_spins_ = 0;
    Sleep(now_ms_ + 1);
  }
  return delivered;
}

bool ScriptedMachine::RunDueActions() {
  bool ran = false;
  while (next_ < events_.size() && events_[next_].action && events_[next_].time_ms <= now_ms_) {
    auto action = std::move(events_[next_].action);
    ++next_;
    action();
    ran = true;
  }
  return ran;
}

void ScriptedMachine::Sleep(std::uint64_t deadline_ms) {
  idle_spins_ = 0;
  for (;;) {
    RunDueActions();
    if (next_ >= events_.size()) {
      if (deadline_ms == kNoDeadline) throw ScriptExhausted{};
      now_ms_ = std::max(now_ms_, deadline_ms);
      return;
    }
    const Event& next = events_[next_];
    if (next.time_ms >= deadline_ms) {
      now_ms_ = std::max(now_ms_, deadline_ms);
      return;
    }
    now_ms_ = std::max(now_ms_, next.time_ms);
    if (!next.action) return;  // a key is due: it comes in with the next pump
  }
}

std::string ScriptedMachine::ScreenText() const {
  const Font& font = CharacterGenerator();
  return Screen().Dump([&](std::uint8_t code) { return font.UnicodeOf(code); });
}

std::string ScriptedMachine::Attributes() const { return Screen().DumpAttributes(); }

std::vector<SoundChange> ScriptedMachine::TakeSounds() {
  std::vector<SoundChange> out;
  out.swap(sounds_);
  return out;
}

}  // namespace pc
