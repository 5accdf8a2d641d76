// Signals taken in through a pipe, so that a back end handles them in its own flow, between
// two calls of the program, never in the middle of a frame: the handler only writes the
// signal's number into the pipe, which the back end's wait watches beside its input.
//
// One at a time in a process. Made, it has its handlers in place (or has thrown); gone, the
// handlers found before are back, on every way out.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace pc {

class SignalPipe {
 public:
  // Catches the signals given, and ignores those of ignored (SIGPIPE: a write to a reader
  // that has gone fails with EPIPE instead of ending the program). Throws std::system_error
  // when the pipe or a handler cannot be set up (what was set up is undone).
  SignalPipe(std::initializer_list<int> caught, std::initializer_list<int> ignored = {});
  // Puts the handlers found back; a failure to do so is said on standard error.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end a wait polls (readable when a signal has come).
  int ReadEnd() const;
  // The signals that have come since the last call, in order (each number once per signal).
  std::vector<int> Take();
  // Lets one signal take its default course once: the default action is put in, the signal
  // raised, and the pipe's handler put back when raise returns (a stop by SIGTSTP returns at
  // the continue).
  void RaiseWithDefaultAction(int signal_number);

 private:
  struct Previous {
    int signal_number;
    struct sigaction action;
  };
  void Install(int signal_number, void (*handler)(int));
  void RestoreAll() noexcept;

  std::vector<Previous> previous_;
};

// The reason of a failed call, as "what: strerror(errno)".
std::string SystemReason(const std::string& what);

}  // namespace pc
