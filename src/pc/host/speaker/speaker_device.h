// What the speaker plays through (pc/host/speaker/speaker.h): an audio device with a thread
// of its own that fills it from the speaker's wave, the changes handed over under its lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace pc {

class SpeakerDevice {
 public:
  virtual ~SpeakerDevice() = default;
  // From at_ms (the speaker's clock) on the wave plays hz (0 = off); in time order.
  virtual void Change(std::uint64_t at_ms, unsigned hz) = 0;
  // Starts playing, after the changes that waited for the device went in.
  virtual void Start() = 0;
};

// The sound system's own library (ALSA's libasound, loaded at the first call), its default
// device with a writer thread: much lighter than SDL's audio, which loads its video
// libraries with it. Null when the library or the device is not there. The library's own
// complaints are silenced. origin: the speaker's clock's zero.
std::unique_ptr<SpeakerDevice> OpenAlsaSpeaker(std::chrono::steady_clock::time_point origin);

}  // namespace pc
