// The Machine contract on the terminal machine, in this process on a pseudo-terminal whose
// other side answers as kitty does: keys go in as the protocol's escape codes, what the
// machine draws is read away.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "pc/machine_contract.h"
#include "pc/terminal/terminal_machine.h"

namespace {

class TerminalDriver {
 public:
  static constexpr bool kKeyboardRules = true, kCloseRequests = true, kSpeakerDevice = TASTO_SPEAKER_DEVICE;

  TerminalDriver() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    // Raw already, so that the answers wait whole in the input (not in a line being edited).
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    Send("\x1b[?0u\x1b[?62;22c");
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
    machine_ = std::make_unique<pc::TerminalMachine>(
        pc::TerminalMachine::Options{.program_path = "/tmp/tastopisarz", .input_fd = slave_, .output_fd = slave_});
  }
  ~TerminalDriver() {
    for (std::thread& t : later_) t.join();
    machine_.reset();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  pc::Machine& Machine() { return *machine_; }
  void Key(std::string_view name, contract::KeyAction action) { Send(Sequence(name, action)); }
  void PressLater(std::uint64_t ms, std::string_view name) {
    const std::string bytes = Sequence(name, contract::KeyAction::kPress);
    later_.emplace_back([this, ms, bytes] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Send(bytes);
    });
  }
  void FocusLost() { Send("\x1b[O"); }
  void RequestClose() { raise(SIGTERM); }
  void Settle() { machine_->WaitUntil(machine_->NowMs() + 30, [] { return false; }); }

 private:
  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  // The protocol's escape code of a key event (with the flags the machine pushes).
  static std::string Sequence(std::string_view name, contract::KeyAction action) {
    static const std::map<std::string_view, int> kCodes = {
        {"a", 'a'}, {"Space", 32}, {"LShift", 57441}, {"RShift", 57447}, {"RAlt", 57449}};
    const int type = action == contract::KeyAction::kPress ? 1 : action == contract::KeyAction::kRepeat ? 2 : 3;
    if (name == "Up") return type == 1 ? "\x1b[A" : "\x1b[1;1:" + std::to_string(type) + "A";
    const int code = kCodes.at(name);
    return type == 1 ? "\x1b[" + std::to_string(code) + "u"
                     : "\x1b[" + std::to_string(code) + ";1:" + std::to_string(type) + "u";
  }

  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::vector<std::thread> later_;
  std::unique_ptr<pc::TerminalMachine> machine_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Terminal, MachineContract, TerminalDriver);
}  // namespace contract
