/*
 * Points standard error at a sink while a screen is shown and sends std::cerr to a temporary file
 * through its own stream buffer. Hold saves the descriptor; Release restores it, copies the file
 * out and empties it. saved_ is 0 or more only during a hold, which makes a repeated call of
 * either do nothing.
 */
#include "pc/host/posix/held_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define TASTO_HELD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TASTO_HELD_SANITIZED 1
#endif
#endif
#ifndef TASTO_HELD_SANITIZED
#define TASTO_HELD_SANITIZED 0
#endif

namespace pc {

int HeldStandardError::ProgramMessages::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char ch = static_cast<char>(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

// The descriptor is read once, so a SetFd from another thread cannot split a message between two
// targets.
std::streamsize HeldStandardError::ProgramMessages::xsputn(const char* s, std::streamsize n) {
  const int fd = fd_.load();
  std::streamsize done = 0;
  while (done < n) {
    const ssize_t written = ::write(fd, s + done, static_cast<std::size_t>(n - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += written;
  }
  return done;
}

// std::cerr must let go of messages_ before the member is destroyed.
HeldStandardError::~HeldStandardError() {
  Release();
  if (messages_) {
    std::cerr.flush();
    std::cerr.rdbuf(found_buffer_);
  }
  if (held_fd_ >= 0) close(held_fd_);
}

void HeldStandardError::Hold() {
  if (saved_ >= 0 || !isatty(STDERR_FILENO)) return;
  if (held_fd_ < 0) {
    // One file for the machine's whole life: a message on its way from another thread
    // never finds its descriptor closed (or another file's).
    std::FILE* file = std::tmpfile();
    if (!file) return;
    held_fd_ = fcntl(fileno(file), F_DUPFD_CLOEXEC, 3);
    std::fclose(file);
    if (held_fd_ < 0) return;
  }
  std::fflush(stderr);
  std::cerr.flush();
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  // The held file is duplicated so that closing sink leaves held_fd_ open.
  const int sink = TASTO_HELD_SANITIZED ? dup(held_fd_) : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ < 0 || sink < 0 || dup2(sink, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    if (sink >= 0) close(sink);
    saved_ = -1;
    return;
  }
  close(sink);
  if (!messages_) {
    messages_ = std::make_unique<ProgramMessages>(held_fd_);
    found_buffer_ = std::cerr.rdbuf(messages_.get());
  } else {
    messages_->SetFd(held_fd_);
  }
}

void HeldStandardError::Release() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  // Switched before the end is measured, so later messages go straight to the terminal.
  messages_->SetFd(STDERR_FILENO);
  // Writes have advanced the offset to the end of the held text; pread below does not move it.
  const off_t end = lseek(held_fd_, 0, SEEK_CUR);
  char buffer[4096];
  off_t at = 0;
  while (at < end && at < 64 * 1024) {
    const ssize_t n = pread(held_fd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
    at += n;
  }
  // Empty again for the next hold.
  [[maybe_unused]] const int cut = ftruncate(held_fd_, 0);
  // Truncating leaves the offset where it was; without this the next hold would begin with a gap
  // of zeros.
  lseek(held_fd_, 0, SEEK_SET);
}

}  // namespace pc
