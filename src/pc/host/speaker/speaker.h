// The speaker of a back end that runs as a desktop or terminal process: the tones as a square
// wave (pc/speaker_wave.h) through the sound system's own library (ALSA's) or else SDL's
// audio subsystem (always SDL's when SDL_AUDIODRIVER names a driver), the library loaded
// when the first tone sounds (a program that never beeps goes without it); silent when the
// build has no SDL, when no library or audio device is there.
//
// The device is opened only in a wait long enough for it (never on the way from a key to
// its picture): the changes made meanwhile wait with their moments and then play with their
// own timing, so that a tone lasts as long as it was asked to however late the device came
// up. It is closed after a spell of silence, in whatever wait that falls — a wait asks
// MsUntilDue how long it may sleep — so that a program waiting for a key has no audio thread
// waking it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

namespace pc {

class SpeakerDevice;

class Speaker {
 public:
  // After this much silence the device is closed.
  static constexpr std::uint64_t kCloseAfterSilenceMs = 1500;
  // A wait at least this long may open the device (a shorter one, the 10 ms of a beep,
  // would be lengthened by it).
  static constexpr std::uint64_t kOpenInWaitsFromMs = 250;

  // The tones are stamped in milliseconds since origin (the machine's start, on a clock that
  // never stands still), which the audio thread reads too.
  explicit Speaker(std::chrono::steady_clock::time_point origin);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // From now on the speaker plays hz (0 = off).
  void Change(unsigned hz);
  // Called by a wait that lasts up to wait_ms (kNoDeadline: until input): opens the device
  // when changes wait for it and the wait is long enough. (Closing is CloseWhenDue's, so
  // that the wait sees it.)
  void InWait(std::uint64_t wait_ms);
  // How long a wait may sleep before InWait has something to do (kNoDeadline: nothing).
  std::uint64_t MsUntilDue() const;
  // Called when a wait wakes: closes the device when its silence is long enough; returns
  // whether it did.
  bool CloseWhenDue() {
    if (MsUntilDue() != 0) return false;
    Close();
    return true;
  }
  // Closes the device now (before SDL itself goes); the next tone opens it again.
  void Close();
  // Is the device open (for tests)?
  bool Open() const { return device_ != nullptr; }

 private:
  std::uint64_t Ms() const;
  void OpenDevice();

  std::chrono::steady_clock::time_point start_;
  std::unique_ptr<SpeakerDevice> device_;
  bool unavailable_ = false;
  unsigned hz_ = 0;
  std::uint64_t last_change_ms_ = 0;
  std::uint64_t opened_ms_ = 0;
  struct Pending {
    std::uint64_t at_ms;
    unsigned hz;
  };
  static constexpr std::size_t kMaxPending = 64;
  std::deque<Pending> pending_;  // while the device is closed, in time order
};

}  // namespace pc
