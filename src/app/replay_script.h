// The replay tool's script: one command a line, '#' starts a comment.
//   press CHORD ...   down KEY   up KEY   type TEXT   wait MS   pace MS
//   screen            attrs      sounds
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/scripted/scripted_machine.h"
#include "run/settings.h"

namespace tasto::app {

struct ScriptError {
  int line;
  std::string message;
};

// Checks the whole script and, only if every line is good, lays it on the machine's
// timeline; screen, attrs and sounds print to out when the program's clock reaches them.
// type gives the Polish letters the Alt of rule.
std::optional<ScriptError> LoadScript(pc::ScriptedMachine& machine, std::string_view script, std::ostream& out,
                                      PolishLetterAlt rule = PolishLetterAlt::kOtherHand);

// The output of the sounds command for a list of changes.
std::string FormatSounds(const std::vector<pc::SoundChange>& sounds);

}  // namespace tasto::app
