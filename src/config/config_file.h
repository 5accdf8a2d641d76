// The configuration file TAST.CFG beside the program: its 30 keys, the writer and the reader.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "run/settings.h"

namespace tasto {

inline constexpr std::string_view kConfigFileName = "TAST.CFG";
// The largest TAST.CFG that is read (the standard file is under 3 KB); a larger one ends in
// the run-time error stop.
inline constexpr std::size_t kMaxConfigFileBytes = 64 * 1024;

// The value texts of the 30 key lines in file order: the three sound switches, the 26 colour
// keys (each element's "-znaki" before its "-tlo"), PolskieLitery. The run keeps them
// (RunState::configValueTexts), so that a key missing from a file that still reaches 30
// accepted lines keeps its earlier text; all empty at program start.
using ConfigValueTexts = std::array<std::string, kConfigKeyCount>;

// The file's 48 lines (CR LF each) for a settings record; fills the value texts.
std::string ConfigFileText(const Settings& from, ConfigValueTexts& values);

// What reading a file's text gave: the settings, or the reason for refusing the file.
struct ConfigReadResult {
  enum class Outcome { kAccepted, kRejectedLine, kIncomplete };
  Outcome outcome;
  std::string rejected_line;  // the line as read (cut to 255 characters), for kRejectedLine
  Settings settings;          // for kAccepted: `start` with every field replaced
};
// Applies the reader's rules to a file's text. Value texts of accepted lines are stored in
// values as they are met, but nothing reaches the settings unless the whole file is
// accepted. `start` gives the Polish mode kept when the mode's value text is empty.
ConfigReadResult ParseConfigText(std::string_view text, const Settings& start,
                                 ConfigValueTexts& values);

// Writes TAST.CFG from the current settings, replacing the old file only once the new one is
// whole; a failure ends in the run-time error stop. Shows nothing.
void WriteConfigFile();
// Reads TAST.CFG into the settings (and loads the Polish font for the software font mode).
// A refused file is reported at the cursor and handed to ConfigRecoveryPrompt; the settings
// then stay as before the read, plus what the prompt set.
void ReadConfigFile();

}  // namespace tasto
