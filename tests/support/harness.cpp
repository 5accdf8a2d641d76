#include "support/harness.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <unistd.h>

#include "config/config_file.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/program.h"

namespace tasto::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("tasto-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(rd()));
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream(path_ / name, std::ios::binary) << content;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void InstallProgramFiles(const TempDir& dir, bool with_config) {
  for (const char* name : {"TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"}) {
    fs::path source = fs::path(TASTO_BUILD_DIR) / name;
    // Small stand-ins that pass the start-up checks, for files the build does not make.
    if (!fs::exists(source)) source = fs::path(TASTO_TEST_DATA_DIR) / "program" / name;
    fs::copy_file(source, dir.Path() / name, fs::copy_options::overwrite_existing);
  }
  if (with_config) dir.Write("TAST.CFG", ConfigText(StandardSettings()));
}

std::string ConfigText(const Settings& from) {
  ConfigValueTexts values;
  return ConfigFileText(from, values);
}

pc::ScriptedMachine::Options MachineIn(const TempDir& dir, pc::DisplayCard card) {
  pc::ScriptedMachine::Options options;
  options.card = card;
  options.program_path = dir.File("tastopisarz");
  return options;
}

RunResult RunScript(pc::ScriptedMachine& machine,
                    const std::function<void(pc::ScriptedMachine&)>& build,
                    std::optional<unsigned> seed) {
  build(machine);
  RunResult result;
  try {
    result.exit_code = RunProgram(machine, seed);
  } catch (const pc::ScriptExhausted&) {
  }
  result.screen = machine.ScreenText();
  return result;
}

void PassIntro(pc::ScriptedMachine& machine) {
  // Longer than the slowest page can take: every character slowed, and the pauses.
  constexpr std::uint64_t kPageMs = 120000;
  machine.Press("Space");  // the first screen takes any key
  for (int page = 1; page <= 6; ++page) {
    machine.Press("Space");
    machine.Wait(kPageMs);
  }
  // The sheet's last wait, then the screens of explanation (Space passes over the further
  // pages that Enter would open) and the closing one.
  for (int wait = 0; wait < 5; ++wait) machine.Press("Space");
}

void PressWhen(pc::ScriptedMachine& machine, std::function<bool()> ready, std::string chord) {
  // Gives up (pressing nothing) after ten minutes, so that a condition that never comes
  // lets the script run out instead of polling for ever.
  const std::uint64_t give_up_ms = machine.CursorMs() + 600000;
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&machine, ready = std::move(ready), chord = std::move(chord), poll, give_up_ms] {
    // An action runs when the clock has reached it, and this one is the script's last
    // event, so the cursor stands at the present moment.
    const bool now = ready();
    if (now || machine.CursorMs() >= give_up_ms) {
      if (now) machine.Press(chord);
      *poll = nullptr;  // breaks the cycle of the shared state
      return;
    }
    machine.Wait(1);
    machine.At(*poll);
  };
  machine.At(*poll);
}

std::string Row(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& text) {
  const fs::path path = fs::path(TASTO_TEST_DATA_DIR) / "golden" / name;
  if (const char* update = std::getenv("TASTO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << path << "; got:\n" << text;
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (expected == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << "\n--- expected\n"
                                       << expected << "--- got\n" << text;
}

void ProgramFixture::SetUp() {
  // Tests that run several cases call SetUp again for each: every case starts afresh.
  settings = StandardSettings();
  modifierState = {};
  PrepareFrame();
}

}  // namespace tasto::testing
