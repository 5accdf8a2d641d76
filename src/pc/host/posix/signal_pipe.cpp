/*
 * Turns signals into bytes in a pipe: OnSignal writes the number and then sets g_caught, while
 * Take clears the flag and then drains the pipe. These orders belong together: a signal arriving
 * during the drain sets the flag again, so at worst a later Take finds the pipe empty. Install
 * saves each earlier action in previous_, and RestoreAll puts them back before the pipe closes.
 * Pipe and flag are global because the handler receives only a number.
 */
#include "pc/host/posix/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "text/messages.h"

namespace pc {
namespace {

int g_pipe[2] = {-1, -1};
// Set after a signal's byte is in the pipe, so that a look for signals costs no read when
// none came (the terminal looks at every turn of a wait). Lock-free, so safe in a handler
// on any thread.
std::atomic<bool> g_caught{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int signal_number) {
  // The handler may interrupt code that is about to look at errno, and write can change it.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  g_caught.store(true);
  errno = saved;
}

void ClosePipe() {
  // By reference, so that the -1 is stored and a later SignalPipe passes the constructor's check.
  for (int& fd : g_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

std::string SystemReason(const std::string& what) { return what + ": " + std::strerror(errno); }

SignalPipe::SignalPipe(std::initializer_list<int> caught, std::initializer_list<int> ignored) {
  if (g_pipe[0] >= 0) throw std::logic_error("a second SignalPipe");
  // O_NONBLOCK keeps the handler from blocking on a full pipe and lets Take stop at an empty one;
  // O_CLOEXEC keeps both ends out of executed programs.
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(SystemReason(text::Tr("cannot make the pipe for signals")));
  try {
    for (const int signal_number : caught) Install(signal_number, &OnSignal);
    for (const int signal_number : ignored) Install(signal_number, SIG_IGN);
  } catch (...) {
    // No destructor runs after a throwing constructor. Handlers go back first, so that none writes
    // to a closed descriptor.
    RestoreAll();
    ClosePipe();
    throw;
  }
}

SignalPipe::~SignalPipe() {
  RestoreAll();
  ClosePipe();
}

void SignalPipe::Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes resume by themselves, but poll still returns with EINTR.
  action.sa_flags = SA_RESTART;
  Previous previous{signal_number, {}};
  if (sigaction(signal_number, &action, &previous.action) != 0)
    throw std::runtime_error(
        SystemReason(text::Tr("cannot set the handler of signal %s", {std::to_string(signal_number)})));
  previous_.push_back(previous);
}

void SignalPipe::RestoreAll() noexcept {
  // Backwards, for a signal given twice: its second entry holds our own handler, its first the
  // action found originally, which must be put back last.
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
    if (sigaction(it->signal_number, &it->action, nullptr) != 0)
      std::cerr << "tastopisarz: " << SystemReason(text::Tr("cannot restore the handler of signal %s",
                                                            {std::to_string(it->signal_number)}))
                << std::endl;
  previous_.clear();
}

int SignalPipe::ReadEnd() const { return g_pipe[0]; }

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  if (!g_caught.exchange(false)) return signals;
  unsigned char bytes[64];
  for (;;) {
    const ssize_t n = read(g_pipe[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    // Ends the drain, normally with EAGAIN once the pipe is empty.
    if (n <= 0) break;
    signals.insert(signals.end(), bytes, bytes + n);
  }
  return signals;
}

void SignalPipe::RaiseWithDefaultAction(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours {};
  if (sigaction(signal_number, &default_action, &ours) != 0) {
    std::cerr << "tastopisarz: "
              << SystemReason(text::Tr("cannot set the handler of signal %s", {std::to_string(signal_number)}))
              << std::endl;
    return;
  }
  // An action that ends the process never gets past this line.
  raise(signal_number);
  if (sigaction(signal_number, &ours, nullptr) != 0)
    std::cerr << "tastopisarz: "
              << SystemReason(text::Tr("cannot restore the handler of signal %s", {std::to_string(signal_number)}))
              << std::endl;
}

}  // namespace pc
