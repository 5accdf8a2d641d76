// The Machine in a terminal that speaks the kitty keyboard protocol: video memory drawn as
// characters (pc/terminal/cell_painter.h), the keyboard read by physical key with both
// sides of Shift, Alt and Ctrl (pc/terminal/kitty_input.h), the speaker through the audio
// device when there is one (pc/host/speaker/speaker.h).
//
// The terminal is taken over when the machine is made and given back exactly as it was
// found when it goes, and around a suspend: raw mode, the alternate screen, the protocol's
// flags pushed on the alternate screen's own stack, focus reports, bracketed paste, the
// cursor's visibility, the character sets and, in kitty, the extent of an attribute change
// (a rectangle while the machine has it). A
// terminal that does not answer the protocol's query in time is refused (the constructor
// throws TerminalRefused): without release events and sides of the modifiers the keys
// could not be judged.
//
// While the terminal is smaller than 80 x 25 the machine stands still: it shows a request to
// enlarge the terminal, its clock stops and keys are dropped, until the size is right again.
// The same holds while the program is suspended (SIGTSTP). SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1 and SIGALRM are a close request, as the window's close button is; SIGPIPE is
// ignored (a failed write is handled).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host/close_request.h"
#include "pc/host/held_keys.h"
#include "pc/host/posix/held_stderr.h"
#include "pc/host/posix/raw_terminal.h"
#include "pc/host/posix/signal_pipe.h"
#include "pc/host/present_policy.h"
#include "pc/host/speaker/speaker.h"
#include "pc/render.h"
#include "pc/machine.h"
#include "pc/terminal/cell_painter.h"
#include "pc/terminal/kitty_input.h"

namespace pc {

// The terminal cannot run the program; what() is one line for the user.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalMachine : public Machine {
 public:
  struct Options {
    std::string program_path;  // what ProgramPath answers
    int input_fd = 0;          // the terminal (a tty)
    int output_fd = 1;         // where frames go: the same terminal
    std::uint32_t answer_timeout_ms = 200;
  };
  explicit TerminalMachine(Options options);
  // Gives the terminal back as it was found.
  ~TerminalMachine() override;

  std::uint64_t NowMs() override;
  std::string ProgramPath() override { return options_.program_path; }

  // The line TerminalRefused carries for a terminal without the protocol.
  static const char* const kNoProtocolMessage;

 protected:
  bool PumpInput() override;
  void Sleep(std::uint64_t deadline_ms) override;
  void OnSpeaker(unsigned hz) override;
  // Keeps the last screen until a key is pressed or a signal ends the program; the message
  // goes to standard error, which shows once the terminal is given back.
  void OnFailure(std::string_view message) override;

 private:
  static Options WithTerminalOutput(Options options);
  // Throws TerminalRefused when the protocol's answer does not come in time.
  void Query();
  void TakeOver();
  void GiveBack();
  // Reads what the terminal has sent (without waiting) and handles it; returns whether a
  // byte went to interrupt 9. With deliver false keys are dropped.
  bool ReadInput(bool deliver);
  bool HandleKey(const TerminalEvent& event, bool deliver);
  // Handles the signals that came in; returns whether a byte went to interrupt 9.
  bool HandleSignals();
  // Each returns whether a byte went to interrupt 9 (the breaks of the keys held).
  bool Suspend();
  void CheckSize();
  // Stands still until the terminal is big enough again.
  bool WaitForSize();
  void ShowEnlargeRequest();
  // Forgets what the terminal shows: the next present draws everything.
  void Redraw();
  // Writes what changed on the screen. throttled: at most once a frame (the program polls);
  // may_hold: not yet, when the changes have waited less than a frame (a key's answer is
  // written whole when the program waits for the next key).
  void Present(bool throttled, bool may_hold);
  void Write(const std::string& bytes);
  // Does the program's cursor show where it stands (not over a cell of its own colour)?
  static bool CursorShown(const TextScreen& screen, const Font& font);
  // Waits (poll) on the terminal and the signal pipe; returns whether either is ready.
  bool WaitReady(int timeout_ms);
  bool WaitReady(const timespec* timeout);  // null: no limit
  // The same until end; exactly: ending at end to the microsecond, not a timer's wake later.
  bool WaitReady(std::chrono::steady_clock::time_point end, bool exactly);
  // Milliseconds since the machine was made, at the moment given.
  std::uint64_t ElapsedMs(std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now()) const;

  Options options_;
  std::chrono::steady_clock::time_point start_;
  std::uint64_t stopped_ms_ = 0;  // time the machine stood still (too small, suspended)
  // Destroyed in the reverse order: the terminal given back, then standard error (which
  // shows on the terminal's own screen), then the signals' handlers.
  SignalPipe signals_;
  HeldStandardError held_stderr_;
  RawTerminal terminal_;
  bool output_dead_ = false;
  // The modes the machine changes, as found: set (true) or reset.
  bool found_focus_reports_ = false;
  bool found_bracketed_paste_ = false;
  bool found_cursor_shown_ = true;
  bool kitty_ = false;  // the terminal said it is kitty
  int columns_ = 0, rows_ = 0;
  bool too_small_ = false;
  CloseRequest close_;
  bool pressed_ = false;  // a key went down since this was last cleared
  KittyInputParser parser_;
  std::vector<TerminalEvent> events_;
  HeldKeys keys_;
  CellPainter painter_;
  std::string frame_;
  ShownScreen shown_;  // the cells the terminal shows, for the painter
  PresentPolicy policy_;
  bool holding_ = false;  // changes not yet written, since held_from_ms_
  std::uint64_t held_from_ms_ = 0;
  // The wake of the wait under way (NowMs) and its moment.
  std::uint64_t wait_wake_ms_ = kNoDeadline;
  std::chrono::steady_clock::time_point wait_end_;
  bool rehearse_ = false;  // the answer waiting for the wait's end is to be worked out once
  Speaker speaker_;
};

}  // namespace pc
