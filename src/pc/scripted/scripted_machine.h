// A Machine on a virtual clock with a scripted keyboard, for tests and the replay tool.
// A delay moves the clock at once; a wait for a key jumps to the next scripted event. The
// same script gives the same run, every time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "pc/scan_codes.h"

namespace pc {

// Thrown when the program waits for input and the script has nothing more to give.
struct ScriptExhausted {};

struct SoundChange {
  std::uint64_t time_ms;
  unsigned hz;  // 0 = off
};

class ScriptedMachine : public Machine {
 public:
  struct Options {
    DisplayCard card = DisplayCard::kVga;
    std::string program_path = "/tmp/tastopisarz";
    std::uint64_t start_time_of_day_ms = 12ull * 3600 * 1000;
  };
  ScriptedMachine() : ScriptedMachine(Options{}) {}
  explicit ScriptedMachine(Options options);

  std::uint64_t NowMs() override { return now_ms_; }
  std::string ProgramPath() override { return program_path_; }

  // Building the script. Events are laid on a timeline whose cursor starts at 0 and moves
  // with each key and wait; the program meets them as its clock reaches them.
  // One make (down) or break (up) of a named key (see pc/scan_codes.h); false if unknown.
  bool Down(std::string_view key);
  bool Up(std::string_view key);
  // A chord such as "a", "RShift+a", "LShift+LAlt+o": modifiers down in order, key down,
  // key up, modifiers up in reverse, each followed by the pace. False if a name is unknown.
  bool Press(std::string_view chord);
  void Wait(std::uint64_t ms) { cursor_ms_ += ms; }
  void SetPace(std::uint64_t ms) { pace_ms_ = ms; }
  // Runs action when the program's clock reaches the cursor (after every key before it has
  // been delivered and the program has gone idle).
  void At(std::function<void()> action);

  // Inspection.
  std::string ScreenText() const;   // 25 rows of UTF-8, as the glyphs on screen read
  std::string Attributes() const;   // 25 rows of two hex digits a cell
  // The speaker's changes since the last call.
  std::vector<SoundChange> TakeSounds();
  bool ScriptDone() const { return next_ >= events_.size(); }
  std::uint64_t CursorMs() const { return cursor_ms_; }

 protected:
  bool PumpInput() override;
  void Sleep(std::uint64_t deadline_ms) override;
  void OnSpeaker(unsigned hz) override { sounds_.push_back({now_ms_, hz}); }

 private:
  struct Event {
    std::uint64_t time_ms;
    std::vector<std::uint8_t> bytes;  // scan bytes, or empty for an action
    std::function<void()> action;
  };
  void Key(const KeyName& key, bool release);
  bool RunDueActions();

  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::uint64_t now_ms_ = 0;
  std::uint64_t cursor_ms_ = 0;
  std::uint64_t pace_ms_ = 40;
  std::string program_path_;
  std::vector<SoundChange> sounds_;
  int idle_spins_ = 0;
};

}  // namespace pc
