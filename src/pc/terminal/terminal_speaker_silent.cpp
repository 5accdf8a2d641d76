// A build without SDL: the terminal machine is silent.
#include "pc/terminal/terminal_speaker.h"

namespace pc {

struct TerminalSpeaker::Device {};

TerminalSpeaker::TerminalSpeaker() = default;
TerminalSpeaker::~TerminalSpeaker() = default;
void TerminalSpeaker::Change(std::uint64_t now_ms, unsigned hz) {
  last_change_ms_ = now_ms;
  hz_ = hz;
}
void TerminalSpeaker::CloseWhenSilent(std::uint64_t) {}

}  // namespace pc
