// A build without SDL: the speaker is silent.
#include "pc/host/speaker/speaker.h"

#include "pc/host/speaker/speaker_device.h"

#include "pc/machine.h"

namespace pc {

Speaker::Speaker(std::chrono::steady_clock::time_point origin) : start_(origin) {}
Speaker::~Speaker() = default;
std::uint64_t Speaker::Ms() const { return 0; }
void Speaker::OpenDevice() {}
void Speaker::Change(unsigned hz) { hz_ = hz; }
void Speaker::InWait(std::uint64_t) {}
void Speaker::Close() {}
std::uint64_t Speaker::MsUntilDue() const { return kNoDeadline; }

}  // namespace pc
