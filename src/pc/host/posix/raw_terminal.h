// A terminal taken over: raw mode (reads never wait), and the bytes that undo what the
// back end has switched on (screens, modes, flags). Given back — the bytes written, then the
// settings as found — by GiveBack, by the destructor on every way out (a refusal thrown
// from a constructor, an exit, an exception), and on a crash by a handler of the fatal
// signals that uses only calls safe in a signal handler before the signal takes its course.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace pc {

class RawTerminal {
 public:
  // Reads the settings of the terminal at input_fd and puts it into raw mode; frames and the
  // giving-back bytes go to output_fd. Throws std::runtime_error with the reason when
  // input_fd is not a terminal or its settings cannot be read or set.
  RawTerminal(int input_fd, int output_fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // What GiveBack writes before it puts the settings back (what undoes the take-over).
  void SetGiveBackBytes(std::string_view bytes);
  // Writes the giving-back bytes (always tried, whatever became of earlier writes) and puts
  // the settings found back; whatever the terminal sent meanwhile is dropped. A failure is
  // said on standard error. Nothing when already given back.
  void GiveBack();
  // After GiveBack: the terminal's settings now (the shell may have changed them) are the
  // ones found, and raw mode again.
  void TakeAgain();
  // Raw mode again with the settings found (a stop the program did not see may have undone
  // it).
  void Reenter();
  bool TakenOver() const { return taken_over_; }

 private:
  void SetRaw();

  int input_fd_, output_fd_;
  termios found_{};
  std::string give_back_bytes_;
  bool taken_over_ = false;
};

}  // namespace pc
