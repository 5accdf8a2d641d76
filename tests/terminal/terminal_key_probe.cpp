// tasto-terminal-key-probe FILE: runs the terminal machine and writes to FILE, as hex, every
// byte that reaches interrupt 9, one line a byte; ends when Esc is let go (or after 20 s).
// The bytes also show on the machine's screen, for a look at what arrives.
#include <cstdio>
#include <iostream>
#include <string>

#include "pc/terminal/terminal_machine.h"

namespace {

struct Probe {
  pc::TerminalMachine* machine;
  std::FILE* out;
};

void PrintByte(void* context) {
  auto* probe = static_cast<Probe*>(context);
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X ", probe->machine->Keys().ReadPort60());
  std::fprintf(probe->out, "%.2s\n", hex);
  std::fflush(probe->out);
  probe->machine->Screen().Write(hex);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tasto-terminal-key-probe FILE\n";
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 2;
  try {
    pc::TerminalMachine machine({.program_path = "/tmp/tasto-terminal-key-probe"});
    Probe probe{&machine, out};
    machine.Screen().Write("tasto-terminal-key-probe: ");
    machine.Keys().SetVector({&PrintByte, &probe});
    const std::uint64_t deadline = machine.NowMs() + 20000;
    const bool released = machine.WaitUntil(deadline, [&] { return machine.Keys().ReadPort60() == 0x81; });
    return released ? 0 : 1;
  } catch (const pc::ProgramExit&) {
    return 3;  // a signal ended it
  } catch (const std::exception& error) {
    std::cerr << "tasto-terminal-key-probe: " << error.what() << "\n";
    return 4;
  }
}
