// libFuzzer target: any bytes from the terminal. The parser must never crash; the same bytes
// split into two reads anywhere must give the same events; every key must be a key of the
// PC's table; and nothing inside a paste that never ends may become a key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/terminal/kitty_input.h"

namespace {

std::vector<pc::TerminalEvent> Parse(std::string_view first, std::string_view second = {}) {
  pc::KittyInputParser parser;
  std::vector<pc::TerminalEvent> events;
  parser.Feed({reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}, events);
  parser.Feed({reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}, events);
  return events;
}

bool Same(const pc::TerminalEvent& a, const pc::TerminalEvent& b) {
  return a.kind == b.kind && a.key.name == b.key.name && a.action == b.action && a.value == b.value &&
         a.state == b.state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the second read starts.
  const std::size_t cut = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<pc::TerminalEvent> whole = Parse(bytes);
  const std::vector<pc::TerminalEvent> split = Parse(bytes.substr(0, cut), bytes.substr(cut));
  if (whole.size() != split.size()) std::abort();
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (!Same(whole[i], split[i])) std::abort();
  // Each event takes at least three bytes (ESC [ final).
  if (whole.size() * 3 > bytes.size()) std::abort();
  for (const pc::TerminalEvent& event : whole) {
    if (event.kind != pc::TerminalEvent::Kind::kKey) continue;
    bool known = false;
    for (const pc::KeyName& key : pc::AllKeys()) known = known || (key.name == event.key.name && key.make == event.key.make);
    if (!known) std::abort();
  }
  if (bytes.find("\x1b[201~") == std::string_view::npos) {
    for (const pc::TerminalEvent& event : Parse("\x1b[200~", bytes))
      if (event.kind == pc::TerminalEvent::Kind::kKey) std::abort();
  }
  return 0;
}
