// The speaker of the terminal machine: the tones as a square wave through the audio device,
// when the build has SDL's audio subsystem and a device opens; silent otherwise (never the
// terminal's bell). No window and no video: the audio subsystem starts with the first tone
// and the device closes again after a spell of silence, so that a program waiting for a key
// has no audio thread waking it.
#pragma once

#include <cstdint>
#include <memory>

namespace pc {

class TerminalSpeaker {
 public:
  TerminalSpeaker();
  ~TerminalSpeaker();
  TerminalSpeaker(const TerminalSpeaker&) = delete;
  TerminalSpeaker& operator=(const TerminalSpeaker&) = delete;

  // From now_ms on (the machine's clock) the speaker plays hz (0 = off).
  void Change(std::uint64_t now_ms, unsigned hz);
  // Closes the device once the speaker has been off long enough.
  void CloseWhenSilent(std::uint64_t now_ms);

  struct Device;

 private:
  std::unique_ptr<Device> device_;
  bool unavailable_ = false;
  unsigned hz_ = 0;
  std::uint64_t last_change_ms_ = 0;
};

}  // namespace pc
