/*
 * Words the messages for a start that cannot go ahead, and redirects standard error for as long as
 * a guard object lives. The messages depend on the caller's arguments, the environment lookup
 * passed in and the translation. QuietLibraries changes two things together: the standard error
 * descriptor goes to /dev/null, and std::cerr gets an FdBuffer that writes to a duplicate of the
 * old descriptor. Its destructor undoes both, and kept_ tells whether there is anything to undo.
 */
#include "app/host_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "app/messages.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define TASTO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TASTO_SANITIZED 1
#endif
#endif
#ifndef TASTO_SANITIZED
// Defined as 0 rather than left undefined, since the constructor tests it in an ordinary if.
#define TASTO_SANITIZED 0
#endif

namespace tasto::app {

namespace {

// A variable that is present but empty counts as not set.
bool Set(const Environment& env, const char* name) {
  const std::optional<std::string> value = env(name);
  return value && !value->empty();
}

bool InsideMultiplexer(const Environment& env) {
  if (Set(env, "TMUX") || Set(env, "STY")) return true;
  const std::string term = env("TERM").value_or("");
  // A match at position 0 is a prefix test, so screen-256color and tmux-256color both count.
  return term.rfind("screen", 0) == 0 || term.rfind("tmux", 0) == 0;
}

}  // namespace

std::string TerminalRefusal(bool no_protocol, const std::string& reason, const Environment& env) {
  std::string out = "tastopisarz: ";
  if (!no_protocol) return out + reason + "\n";
  out +=
      Tr("this terminal cannot tell the program when a key is let go, nor which Shift or Alt (left or "
         "right) is held, and the course judges every key by both: the terminal does not speak the "
         "kitty keyboard protocol.");
  out += "\n";
  if (InsideMultiplexer(env))
    out +=
        Tr("This is inside tmux or screen: there the keys cannot reach the program as they were pressed. "
           "Start it outside tmux and screen.");
  else
    out +=
        Tr("Terminals that can: kitty, foot, WezTerm, Ghostty, Alacritty 0.13 or later, a recent Konsole "
           "(and not inside tmux or screen, which do not pass the keys on).");
  out += "\n";
  if (Set(env, "DISPLAY") || Set(env, "WAYLAND_DISPLAY"))
    out += Tr("In this desktop the window works: start tastopisarz without --terminal.");
  else
    out += Tr("On a computer with a desktop, the window works: tastopisarz without --terminal.");
  return out + "\n";
}

std::string NoDisplayMessage(bool has_terminal, const Environment& env) {
  const std::string reason = Set(env, "DISPLAY") || Set(env, "WAYLAND_DISPLAY")
                                 ? Tr("the video driver shows nothing")
                                 : Tr("neither DISPLAY nor WAYLAND_DISPLAY is set");
  return "tastopisarz: " + (has_terminal
                                ? Tr("no display found (%s): start it in a desktop, or in a terminal "
                                     "such as kitty with tastopisarz --terminal",
                                     {reason})
                                : Tr("no display found (%s): start it in a desktop", {reason}));
}

int QuietLibraries::FdBuffer::overflow(int c) {
  // Here eof means there is no character to write, and not_eof reports that as success.
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char ch = static_cast<char>(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

// One write may take only part: of 10 bytes with 4 taken, the next turn offers the other 6. An
// error or a zero ends the loop, and the short count tells the stream.
std::streamsize QuietLibraries::FdBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    const ssize_t written = ::write(fd_, s + done, static_cast<std::size_t>(n - done));
    if (written <= 0) break;
    done += written;
  }
  return done;
}

QuietLibraries::QuietLibraries() {
  if (TASTO_SANITIZED) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  // The duplicate is numbered 3 or higher, clear of the standard descriptors, and closes on exec.
  kept_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept_ < 0 || ::dup2(null, STDERR_FILENO) < 0) {
    if (kept_ >= 0) ::close(kept_);
    // With kept_ at -1 the destructor leaves everything alone.
    kept_ = -1;
    ::close(null);
    return;
  }
  ::close(null);
  std::cerr.flush();
  buffer_ = new FdBuffer(kept_);
  previous_ = std::cerr.rdbuf(buffer_);
}

QuietLibraries::~QuietLibraries() {
  if (kept_ < 0) return;
  std::cerr.flush();
  // std::cerr must let go of buffer_ before it is deleted.
  std::cerr.rdbuf(previous_);
  delete buffer_;
  ::dup2(kept_, STDERR_FILENO);
  ::close(kept_);
}

}  // namespace tasto::app
