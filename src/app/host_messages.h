// What the window program tells a user when it cannot start where it was started, and the
// guard that keeps the libraries' own lines out of the user's terminal.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "app/program_folder.h"

namespace tasto::app {

// The refusal of a terminal, lines ending in '\n'. no_protocol: the terminal did not answer
// the keyboard protocol's query (else reason, the machine's own line, is shown as it is);
// env tells whether this is inside tmux or screen and whether a display is there.
std::string TerminalRefusal(bool no_protocol, const std::string& reason, const Environment& env);

// No display for the window: one line with the next step (the terminal, where this build
// has it), without its line end.
std::string NoDisplayMessage(bool has_terminal, const Environment& env);

// While it lives, standard error's file descriptor (where SDL, Wayland's client library and
// ALSA write their own complaints: a missing XDG_RUNTIME_DIR, a machine without a sound card)
// leads nowhere, while std::cerr still writes to the standard error found at the start. A
// build with a sanitizer keeps standard error as it is, for the sanitizer's reports.
class QuietLibraries {
 public:
  QuietLibraries();
  ~QuietLibraries();
  QuietLibraries(const QuietLibraries&) = delete;
  QuietLibraries& operator=(const QuietLibraries&) = delete;

 private:
  class FdBuffer : public std::streambuf {
   public:
    explicit FdBuffer(int fd) : fd_(fd) {}

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    int fd_;
  };
  int kept_ = -1;  // the standard error found at the start
  FdBuffer* buffer_ = nullptr;
  std::streambuf* previous_ = nullptr;
};

}  // namespace tasto::app
