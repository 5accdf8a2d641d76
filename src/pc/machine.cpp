#include "pc/machine.h"

namespace pc {

Machine::Machine(DisplayCard card) : font_(card) {}

bool Machine::KeyPressed() {
  PumpInput();
  return keyboard_.ByteWaiting();
}

std::uint8_t Machine::ReadKey() {
  WaitUntil(kNoDeadline, [&] { return keyboard_.ByteWaiting(); });
  return keyboard_.ReadByte();
}

void Machine::Idle() { PumpInput(); }

void Machine::Halt(std::uint64_t deadline_ms) {
  delay_deadline_ms_ = kNoDeadline;
  if (PumpInput()) return;
  if (NowMs() >= deadline_ms) return;
  Sleep(deadline_ms);
  PumpInput();
}

void Machine::DelayMs(std::uint32_t ms) {
  const std::uint64_t now = NowMs();
  // Continue from the previous delay's deadline when this one follows it closely, so that
  // the time spent between two delays is not added to the second one.
  const std::uint64_t last = delay_deadline_ms_;
  const std::uint64_t base = (last != kNoDeadline && last <= now && now - last <= 2) ? last : now;
  const std::uint64_t deadline = base + ms;
  delay_deadline_ms_ = deadline;
  Wait(deadline, [] { return false; });
}

TimeOfDay Machine::GetTime() {
  // The BIOS clock ticks 1193180 / 65536 times a second; DOS reports the time of the last
  // tick.
  const std::uint64_t ms = start_time_of_day_ms_ + NowMs();
  const std::uint64_t ticks = ms * 1193180 / 65536 / 1000;
  const std::uint64_t tick_ms = ticks * 65536 * 1000 / 1193180;
  const std::uint64_t day_ms = tick_ms % (24ull * 3600 * 1000);
  return {static_cast<int>(day_ms / 3600000), static_cast<int>(day_ms / 60000 % 60),
          static_cast<int>(day_ms / 1000 % 60), static_cast<int>(day_ms / 10 % 100)};
}

void Machine::Sound(unsigned hz) {
  if (hz == speaker_hz_) return;
  speaker_hz_ = hz;
  OnSpeaker(hz);
}

void Machine::SetTextMode3() {
  screen_.Fill(0x07);
  font_.ResetToRom();
}

void Machine::LoadUserFont(int first, std::span<const Glyph> patterns,
                           std::span<const char16_t> unicode) {
  // Only a VGA's character generator takes a font; a Hercules card shows its own ROM.
  if (font_.Card() != DisplayCard::kVga) return;
  font_.Load(first, patterns, unicode);
}

void Machine::Exit(int code) {
  OnExit(code);
  throw ProgramExit{code};
}

void Machine::Fail(int code, std::string_view message) {
  failure_message_ = message;
  OnFailure(message);
  Exit(code);
}

void Machine::RequestClose() {
  if (close_handler_) close_handler_();
  else Exit(0);
}

}  // namespace pc
