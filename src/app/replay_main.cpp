// tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] DIR SCRIPT
// Runs the program on the scripted machine with DIR as its directory.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "pc/scripted/script.h"
#include "pc/scripted/scripted_machine.h"
#include "shell/program.h"

namespace {

int Usage() {
  std::cerr << "usage: tastopisarz-replay [--seed N] [--time HH:MM:SS.hh] [--card vga|hercules] "
               "DIR SCRIPT\n";
  return 2;
}

std::optional<std::uint64_t> ParseTime(std::string_view s) {
  int h = 0, m = 0, sec = 0, hs = 0;
  char tail = 0;
  if (std::sscanf(std::string(s).c_str(), "%d:%d:%d.%d%c", &h, &m, &sec, &hs, &tail) != 4 ||
      h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || hs < 0 || hs > 99)
    return std::nullopt;
  return ((static_cast<std::uint64_t>(h) * 60 + m) * 60 + sec) * 1000 + hs * 10;
}

}  // namespace

int main(int argc, char** argv) {
  pc::ScriptedMachine::Options options;
  std::optional<unsigned> seed;
  std::string dir, script_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--seed" && has_value) {
      unsigned value = 0;
      const std::string_view v = argv[++i];
      if (std::from_chars(v.data(), v.data() + v.size(), value).ptr != v.data() + v.size())
        return Usage();
      seed = value;
    } else if (arg == "--time" && has_value) {
      const std::optional<std::uint64_t> ms = ParseTime(argv[++i]);
      if (!ms) return Usage();
      options.start_time_of_day_ms = *ms;
    } else if (arg == "--card" && has_value) {
      const std::string_view card = argv[++i];
      if (card == "vga") options.card = pc::DisplayCard::kVga;
      else if (card == "hercules") options.card = pc::DisplayCard::kHercules;
      else return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (dir.empty()) {
      dir = arg;
    } else if (script_path.empty()) {
      script_path = arg;
    } else {
      return Usage();
    }
  }
  if (dir.empty() || script_path.empty()) return Usage();

  std::ifstream in(script_path, std::ios::binary);
  if (!in) {
    std::cerr << script_path << ": cannot read the script\n";
    return 2;
  }
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  if (dir.back() != '/') dir += '/';
  options.program_path = dir + "tastopisarz";
  pc::ScriptedMachine machine(options);
  if (const std::optional<pc::ScriptError> error = pc::LoadScript(machine, script, std::cout)) {
    std::cerr << script_path << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }
  try {
    const int code = tasto::RunProgram(machine, seed);
    std::cout << machine.ScreenText() << "exit " << code << "\n";
    return code;
  } catch (const pc::ScriptExhausted&) {
    std::cout << "waiting\n";
    return 0;
  }
}
