// What the whole run shares besides Settings and ModifierState: the machine the program
// runs on, the program's directory and the one random generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace tasto {

// The machine of the current run; set by RunProgram before anything else runs.
pc::Machine& TheMachine();
void SetMachine(pc::Machine* machine);

// The directory of the program's own file, with its trailing separator.
extern std::string ProgramDirectory;
// ProgramDirectory followed by name: how every file of the program is opened.
std::string ProgramFile(std::string_view name);

// The one random generator of the run, seeded from the time of day at start.
extern std::mt19937 randomGenerator;
// A number in 0 .. n - 1 (n > 0).
int Random(int n);

}  // namespace tasto
