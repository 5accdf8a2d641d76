/*
 * Keeps what undoes raw mode twice: in the object for GiveBack, and in plain globals for
 * OnFatalSignal, which is handed nothing but a signal number. The constructor and TakeAgain fill
 * in the globals' settings, SetGiveBackBytes their bytes, and g_armed tells the handler whether to
 * use them. GiveBack and TakeAgain alternate on taken_over_, so repeating either does nothing. The
 * globals hold one terminal's state, so one object at a time can rely on them.
 */
#include "pc/host/posix/raw_terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "pc/host/posix/signal_pipe.h"
#include "text/messages.h"

namespace pc {
namespace {

// What the fatal signals' handler gives back, armed while a terminal is taken over.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_fatal_previous[std::size(kFatalSignals)];
volatile sig_atomic_t g_armed = 0;
// A fixed buffer, so that the handler allocates nothing. Longer bytes are cut to 128 here, while
// GiveBack writes them whole.
char g_bytes[128];
std::size_t g_length = 0;
termios g_settings;
int g_input = -1, g_output = -1;

extern "C" void OnFatalSignal(int signal_number) {
  if (g_armed) {
    // Cleared first, so that another fatal signal raised by the next calls does not start the
    // giving back again.
    g_armed = 0;
    [[maybe_unused]] const ssize_t written = write(g_output, g_bytes, g_length);
    tcsetattr(g_input, TCSAFLUSH, &g_settings);
  }
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &g_fatal_previous[i], nullptr);
  raise(signal_number);
}

void Say(const std::string& what) { std::cerr << "tastopisarz: " << SystemReason(what) << std::endl; }

}  // namespace

RawTerminal::RawTerminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  if (!isatty(input_fd_)) throw std::runtime_error(text::Tr("standard input is not a terminal"));
  if (tcgetattr(input_fd_, &found_) != 0)
    throw std::runtime_error(SystemReason(text::Tr("cannot read the terminal's settings")));
  // Before any handler is set: if this throws, no destructor runs and no signal action has
  // changed.
  SetRaw();
  taken_over_ = true;
  g_settings = found_;
  g_input = input_fd_;
  g_output = output_fd_;
  g_length = 0;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // The default action is back once the handler is entered, so a repeated fault cannot loop
    // through it.
    action.sa_flags = SA_RESETHAND;
    if (sigaction(kFatalSignals[i], &action, &g_fatal_previous[i]) != 0)
      Say(text::Tr("cannot set the handler of signal %s", {std::to_string(kFatalSignals[i])}));
  }
  g_armed = 1;
}

RawTerminal::~RawTerminal() {
  GiveBack();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (sigaction(kFatalSignals[i], &g_fatal_previous[i], nullptr) != 0)
      Say(text::Tr("cannot restore the handler of signal %s", {std::to_string(kFatalSignals[i])}));
}

void RawTerminal::SetRaw() {
  termios raw = found_;
  cfmakeraw(&raw);
  // Set after cfmakeraw, which may set VMIN itself; with both at 0 a read with no input returns 0
  // at once.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(input_fd_, TCSANOW, &raw) != 0)
    throw std::runtime_error(SystemReason(text::Tr("cannot set the terminal's raw mode")));
}

void RawTerminal::SetGiveBackBytes(std::string_view bytes) {
  give_back_bytes_ = bytes;
  // Disarmed while buffer and length change, so that a crash in between does not write a mixture.
  g_armed = 0;
  g_length = std::min(bytes.size(), sizeof g_bytes);
  std::memcpy(g_bytes, bytes.data(), g_length);
  g_armed = taken_over_ ? 1 : 0;
}

void RawTerminal::GiveBack() {
  if (!taken_over_) return;
  taken_over_ = false;
  g_armed = 0;
  std::size_t done = 0;
  // Counts full-output waits over the whole call, progress or not: ten polls of 100 ms, so about a
  // second before giving up.
  int full = 0;
  while (done < give_back_bytes_.size()) {
    const ssize_t n = write(output_fd_, give_back_bytes_.data() + done, give_back_bytes_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && ++full <= 10) {
      pollfd out{output_fd_, POLLOUT, 0};
      poll(&out, 1, 100);
    } else {
      break;  // the terminal has gone, or takes nothing: the settings still go back
    }
  }
  if (tcsetattr(input_fd_, TCSAFLUSH, &found_) != 0)
    Say(text::Tr("cannot give the terminal its settings back"));
}

void RawTerminal::TakeAgain() {
  if (taken_over_) return;
  termios now{};
  // If this fails, the settings found earlier stay the ones to give back.
  if (tcgetattr(input_fd_, &now) == 0) found_ = now;
  g_settings = found_;
  try {
    SetRaw();
  } catch (const std::exception& e) {
    std::cerr << "tastopisarz: " << e.what() << std::endl;
  }
  taken_over_ = true;
  g_armed = 1;
}

void RawTerminal::Reenter() {
  // found_ is not read again here: the terminal may still be raw, and raw settings would then be
  // given back.
  if (!taken_over_) return;
  try {
    SetRaw();
  } catch (const std::exception& e) {
    std::cerr << "tastopisarz: " << e.what() << std::endl;
  }
}

}  // namespace pc
