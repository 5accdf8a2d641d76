// Standard error held while a back end shows its screen in the terminal. The program's own
// messages (std::cerr) go to a temporary file meanwhile and are written out, up to 64 KiB,
// when released — by Release or the destructor, on every way out, a suspend included. What
// the libraries write to the descriptor itself (the sound system's complaints on a machine
// without sound, which would land in the middle of the screen and then in the shell) leads
// nowhere; a build with a sanitizer keeps it with the program's messages, for its reports.
#pragma once

#include <atomic>
#include <memory>
#include <streambuf>

namespace pc {

class HeldStandardError {
 public:
  HeldStandardError() = default;
  ~HeldStandardError();
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

  // Starts holding, when standard error is a terminal (elsewhere it cannot spoil a screen).
  void Hold();
  // Puts standard error back and writes out what was held.
  void Release();

 private:
  // std::cerr's buffer while held and after: unbuffered, each write one write(2) to the
  // descriptor of the moment (the held file, then standard error again), so that a message
  // from another thread goes whole to one or the other.
  class ProgramMessages : public std::streambuf {
   public:
    explicit ProgramMessages(int fd) : fd_(fd) {}
    void SetFd(int fd) { fd_.store(fd); }

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    std::atomic<int> fd_;
  };

  int saved_ = -1;    // standard error as found, while held
  int held_fd_ = -1;  // the program's messages meanwhile
  std::unique_ptr<ProgramMessages> messages_;
  std::streambuf* found_buffer_ = nullptr;  // std::cerr's own, put back at the end
};

}  // namespace pc
