#include "run/run_state.h"

#include <cstdio>
#include <cstdlib>

namespace tasto {

namespace {
RunState* current_run = nullptr;
}

RunState& TheRun() {
  if (!current_run) {
    // A call outside every run is a fault of the caller, never of the user's input.
    std::fputs("tastopisarz: the program's state was used outside a run\n", stderr);
    std::abort();
  }
  return *current_run;
}

RunScope::RunScope(pc::Machine& machine) : state_(machine), previous_(current_run) {
  current_run = &state_;
}

RunScope::~RunScope() { current_run = previous_; }

int Random(int n) { return std::uniform_int_distribution<int>(0, n - 1)(TheRun().randomGenerator); }

void RestoreKeyboardVector() {
  RunState& run = TheRun();
  if (!run.keyboardHookInstalled) return;
  run.machine.Keys().SetVector(run.previousKeyboardHandler);
  run.keyboardHookInstalled = false;
}

}  // namespace tasto
