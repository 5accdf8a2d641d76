// tasto-key-probe: opens the window machine and prints, as hex, every byte that reaches
// interrupt 9, one line a byte; ends when Esc is let go (or after 20 s).
#include <cstdio>

#include "pc/sdl/sdl_machine.h"

namespace {

void PrintByte(void* context) {
  auto* keyboard = static_cast<pc::Keyboard*>(context);
  std::printf("%02X\n", keyboard->ReadPort60());
  std::fflush(stdout);
}

}  // namespace

int main() {
  pc::SdlMachine machine({.program_path = "/tmp/tasto-key-probe", .title = "tasto-key-probe"});
  machine.Keys().SetVector({&PrintByte, &machine.Keys()});
  const std::uint64_t deadline = machine.NowMs() + 20000;
  try {
    const bool released = machine.WaitUntil(deadline, [&] { return machine.Keys().ReadPort60() == 0x81; });
    return released ? 0 : 1;
  } catch (const pc::ProgramExit&) {
    return 3;  // the window was closed
  }
}
