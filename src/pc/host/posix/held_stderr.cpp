#include "pc/host/posix/held_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc {

void HeldStandardError::Hold() {
  if (saved_ >= 0 || !isatty(STDERR_FILENO)) return;
  held_ = std::tmpfile();
  if (!held_) return;
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    std::fclose(held_);
    held_ = nullptr;
  }
}

void HeldStandardError::Release() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  char buffer[4096];
  std::rewind(held_);
  std::size_t total = 0, n;
  while (total < 64 * 1024 && (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, buffer, n);
    total += n;
  }
  std::fclose(held_);
  held_ = nullptr;
}

}  // namespace pc
