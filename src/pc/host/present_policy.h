// When a back end draws and how long it sleeps, alike for every display:
// - the program's writes are drawn when it waits (Sleep: at once) and while it polls for
//   input (PumpInput: at most once a frame of the VGA's 70 a second, since drawing more often
//   would show nothing new, and Sleep draws whatever a throttled call left);
// - a wait sleeps until its deadline, the next input, the next blink when the blinking shows,
//   or the moment the speaker has something to do (its device to close), whichever is first.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "pc/machine.h"
#include "pc/render.h"

namespace pc {

class PresentPolicy {
 public:
  static constexpr std::uint64_t kFrameMs = 1000 / 70;

  // May a present happen now? A throttled one (from PumpInput) only a frame after the last.
  bool Due(std::uint64_t now_ms, bool throttled) const {
    return !throttled || !presented_ || now_ms - last_ms_ >= kFrameMs;
  }
  // The display shows nothing known any more: the next present is not throttled.
  void Forget() { presented_ = false; }
  void Presented(std::uint64_t now_ms) {
    presented_ = true;
    last_ms_ = now_ms;
  }

 private:
  bool presented_ = false;
  std::uint64_t last_ms_ = 0;
};

// When a wait that starts at now_ms wakes: the deadline, the next blink change when the
// blinking shows, or speaker_due_ms (relative, kNoDeadline for none) from now.
inline std::uint64_t WakeMs(std::uint64_t now_ms, std::uint64_t deadline_ms, bool blink_shows,
                            std::uint64_t speaker_due_ms) {
  std::uint64_t wake = deadline_ms;
  // NextBlinkChangeMs is always after now.
  if (blink_shows) wake = std::min(wake, NextBlinkChangeMs(now_ms));
  if (speaker_due_ms != kNoDeadline) wake = std::min(wake, now_ms + speaker_due_ms);
  return wake;
}

// The timeout of a poll from now_ms to wake_ms: -1 (no limit) for kNoDeadline.
inline int PollTimeoutMs(std::uint64_t now_ms, std::uint64_t wake_ms) {
  if (wake_ms == kNoDeadline) return -1;
  return wake_ms <= now_ms ? 0 : static_cast<int>(std::min<std::uint64_t>(wake_ms - now_ms, INT_MAX));
}

}  // namespace pc
