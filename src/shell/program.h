// The program's entry and outermost flow: start-up in its fixed order, the main loop, and
// the one way out.
#pragma once

#include <cstdint>
#include <optional>

#include "lessons/lesson_record.h"
#include "pc/machine.h"
#include "run/settings.h"

namespace tasto {

// What the host decides about a run before it starts.
struct StartOptions {
  bool skip_intro = false;  // start-up goes from the random generator straight to the frame
  // Called with every run of a lesson as it ends (see RunLesson); the host may keep it.
  RunObserver run_observer = nullptr;
  PolishLetterAlt polish_letters = PolishLetterAlt::kOtherHand;  // the Alt of the Polish letters
};

// Runs the whole program on a machine, from start-up to its end; returns the exit code.
// The run's state lives for the call only, so runs do not leak into each other. A seed
// given here replaces the one taken from the time of day (for reproducible runs).
int RunProgram(pc::Machine& machine, std::optional<unsigned> seed = std::nullopt,
               const StartOptions& options = {});

// Gives back the keyboard vector, sets text mode 3, restores the start attribute, clears
// the screen and ends the program with exit code 0.
[[noreturn]] void ShutDown();

}  // namespace tasto
