// Standard error held while a back end shows its screen in the terminal: what libraries write
// there (the sound system's complaints) would land in the middle of the screen. It goes to a
// temporary file meanwhile and is written out, up to 64 KiB, when released — by Release or
// the destructor, on every way out.
#pragma once

#include <cstdio>

namespace pc {

class HeldStandardError {
 public:
  HeldStandardError() = default;
  ~HeldStandardError() { Release(); }
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

  // Starts holding, when standard error is a terminal (elsewhere it cannot spoil a screen).
  void Hold();
  // Puts standard error back and writes out what was held.
  void Release();

 private:
  int saved_ = -1;
  std::FILE* held_ = nullptr;
};

}  // namespace pc
