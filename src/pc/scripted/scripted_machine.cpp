/*
 * Plays a list of timed events against a clock that moves only inside Sleep. The script calls
 * append events at cursor_ms_, which never goes back, so the list is in time order and next_ alone
 * tells what is still to come. PumpInput takes the keys that are due and Sleep runs the actions;
 * neither passes over an event of the other kind, which keeps keys and actions in script order.
 */
#include "pc/scripted/scripted_machine.h"

#include <algorithm>

#include "pc/host/held_keys.h"
#include "pc/scan_codes.h"

namespace pc {

ScriptedMachine::ScriptedMachine(Options options)
    : Machine(options.card), program_path_(std::move(options.program_path)) {
  SetStartTimeOfDay(options.start_time_of_day_ms);
}

void ScriptedMachine::Key(const KeyName& key, bool release) {
  std::uint8_t bytes[2];
  const int count = ScanBytesOf(key, release, bytes);
  // Both bytes of an extended key go into one event, so the E0 prefix cannot be parted from its
  // code.
  events_.push_back({cursor_ms_, {bytes, bytes + count}, nullptr});
  cursor_ms_ += pace_ms_;
}

bool ScriptedMachine::Down(std::string_view name) {
  const std::optional<KeyName> key = FindKey(name);
  if (key) Key(*key, false);
  return key.has_value();
}

bool ScriptedMachine::Up(std::string_view name) {
  const std::optional<KeyName> key = FindKey(name);
  if (key) Key(*key, true);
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
  // Every name has been found by now, so a chord with an unknown part has queued nothing. With the
  // pace at 40 and the cursor at 0, "LShift+LAlt+o" goes down at 0, 40 and 80, comes up at 120,
  // 160 and 200, and leaves the cursor at 240.
  for (const KeyName& key : keys) Key(key, false);
  Key(keys.back(), true);
  for (auto it = keys.rbegin() + 1; it != keys.rend(); ++it) Key(*it, true);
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
    // Moved out and stepped past before the call: an action may add events itself, and the growing
    // vector would move the stored one while it runs.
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
    // An event exactly at the deadline is left for later. Sleeping from 100 to 200, a key at 150
    // ends the sleep early with the clock at 150; a key at 200 lets it run its full length.
    const Event& next = events_[next_];
    if (next.time_ms >= deadline_ms) {
      now_ms_ = std::max(now_ms_, deadline_ms);
      return;
    }
    // The clock never runs backwards: an event added late, behind the present time, counts as due
    // at once.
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
