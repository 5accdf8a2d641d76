// Running one settings screen on the scripted machine with a line of key chords.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pc/scripted/scripted_machine.h"

namespace tasto::testing {

// Presses the chords (separated by blanks, e.g. "Down Space Enter") and runs screen. True
// when the screen returned; false when it was still waiting for a key after the last chord.
template <class Screen>
bool RunScreen(pc::ScriptedMachine& machine, std::string_view chords, Screen screen) {
  std::istringstream in{std::string(chords)};
  for (std::string chord; in >> chord;) EXPECT_TRUE(machine.Press(chord)) << chord;
  try {
    screen();
  } catch (const pc::ScriptExhausted&) {
    return false;
  }
  return true;
}

// The speaker's changes are exactly n error beeps: 5000 Hz for 10 ms each.
inline ::testing::AssertionResult AreBeeps(const std::vector<pc::SoundChange>& sounds, int n) {
  bool ok = static_cast<int>(sounds.size()) == 2 * n;
  for (std::size_t i = 0; ok && i + 1 < sounds.size(); i += 2)
    ok = sounds[i].hz == 5000 && sounds[i + 1].hz == 0 &&
         sounds[i + 1].time_ms - sounds[i].time_ms == 10;
  if (ok) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "expected " << n << " beeps, got:";
  for (const pc::SoundChange& s : sounds) out << " t=" << s.time_ms << ' ' << s.hz;
  return ::testing::AssertionFailure() << out.str();
}

// The screen as glyphs, then its attributes: one golden file shows both.
inline std::string ScreenAndAttributes(const pc::ScriptedMachine& machine) {
  return machine.ScreenText() + machine.Attributes();
}

}  // namespace tasto::testing
