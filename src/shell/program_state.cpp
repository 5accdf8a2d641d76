/*
 * Keeps one machine pointer, program directory and random generator for the whole process; the
 * pointer starts null, so SetMachine must run before TheMachine.
 */
#include "shell/program_state.h"

namespace tasto {

namespace {
pc::Machine* current_machine = nullptr;
}

pc::Machine& TheMachine() { return *current_machine; }
void SetMachine(pc::Machine* machine) { current_machine = machine; }

std::string ProgramDirectory;

std::string ProgramFile(std::string_view name) { return ProgramDirectory + std::string(name); }

std::mt19937 randomGenerator;

int Random(int n) { return std::uniform_int_distribution<int>(0, n - 1)(randomGenerator); }

}  // namespace tasto
