// The introduction's typing cadence against the wall clock. Runs the presentation on a
// machine without a window whose keyboard presses Space whenever the program waits for a
// key: pages 1 to 5 pass on a clock that jumps over every pause, page 6 is typed in real
// time. Every character's appearance is stamped with the steady clock; each pause is taken
// as the nominal one it is nearest to (10 ms, or 30 ms for a slowed character), and the
// page's real duration is compared with the sum of those.
//   build/tasto-intro-cadence [SEED]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "info/credits.h"
#include "pc/machine.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/intro.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

class CadenceMachine : public pc::Machine {
 public:
  CadenceMachine() : start_(Clock::now()) {}

  std::uint64_t NowMs() override { return offset_ms_ + RealMs(); }
  std::string ProgramPath() override { return "/tmp/tastopisarz"; }

  std::vector<double> moves_ms;  // real times of the cursor's moves on page 6

 protected:
  bool PumpInput() override {
    Watch();
    if (pending_.empty()) return false;
    while (!pending_.empty()) {
      DeliverScanByte(pending_.front());
      pending_.pop_front();
    }
    return true;
  }
  void Sleep(std::uint64_t deadline_ms) override {
    Watch();
    if (deadline_ms == pc::kNoDeadline) {
      // A wait for a key: the 1st is the first screen's, the 2nd to 7th start pages 1 to 6.
      ++key_waits_;
      pending_ = {0x39, 0xB9};  // Space down and up
      last_cursor_ = {Screen().Column(), Screen().Row()};
      return;
    }
    if (key_waits_ < 7) {
      offset_ms_ += deadline_ms > NowMs() ? deadline_ms - NowMs() : 0;  // jump over the pause
      return;
    }
    std::this_thread::sleep_until(start_ + std::chrono::milliseconds(deadline_ms - offset_ms_));
  }

 private:
  std::uint64_t RealMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  }
  void Watch() {
    if (key_waits_ != 7) return;  // page 6 is being typed
    const std::pair<int, int> cursor{Screen().Column(), Screen().Row()};
    if (cursor == last_cursor_) return;
    last_cursor_ = cursor;
    moves_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
  }

  Clock::time_point start_;
  std::uint64_t offset_ms_ = 0;
  int key_waits_ = 0;
  std::deque<std::uint8_t> pending_;
  std::pair<int, int> last_cursor_{0, 0};
};

}  // namespace

int main(int argc, char** argv) {
  CadenceMachine machine;
  tasto::RunScope run(machine);
  tasto::PrepareFrame();
  tasto::UnscrambleCreditsText();
  run.State().randomGenerator.seed(argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1);
  try {
    tasto::PlayIntro();
  } catch (const pc::ProgramExit&) {
  }
  const std::vector<double>& moves = machine.moves_ms;
  if (moves.size() < 3) {
    std::puts("page 6 was not seen");
    return 1;
  }
  // One move a character, and the last to the hint bar after the last character's pause.
  double nominal = 0;
  int slowed = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const double pause = moves[i] - moves[i - 1];
    const double base = std::fabs(pause - 10) < std::fabs(pause - 30) ? 10 : 30;
    slowed += base == 30;
    nominal += base;
  }
  const double real = moves.back() - moves.front();
  std::printf("page 6: %zu pauses (%d slowed), nominal %.0f ms, wall clock %.1f ms, off by %+.2f %%\n",
              moves.size() - 1, slowed, nominal, real, (real - nominal) / nominal * 100);
  std::printf("        %.1f characters a second (nominal %.1f)\n",
              (moves.size() - 1) * 1000.0 / real, (moves.size() - 1) * 1000.0 / nominal);
  return 0;
}
