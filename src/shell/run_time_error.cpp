#include "shell/run_time_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/keyboard_hook.h"
#include "shell/program_state.h"

namespace tasto {

int DosErrorFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kAccessDenied;
    default: return writing ? kDiskWriteError : kDiskReadError;
  }
}

void RunTimeErrorStop(int dos_error) {
  RestoreKeyboardVector();
  pc::TextScreen& screen = TheMachine().Screen();
  screen.Write("Runtime error " + std::to_string(dos_error) + "\r\n");
  TheMachine().Exit(dos_error);
}

bool ProgramFileExists(std::string_view name) {
  struct stat st {};
  return ::stat(ProgramFile(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadProgramFile(std::string_view name) {
  return ReadFileOrStop(ProgramFile(name));
}

std::string ReadFileOrStop(const std::string& path) {
  // POSIX calls rather than streams: a stream meets some read errors (a directory) with an
  // exception, and every failure here must end in the run-time error stop instead.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RunTimeErrorStop(DosErrorFromErrno(errno, false));
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      RunTimeErrorStop(DosErrorFromErrno(error, false));
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

void WriteProgramFile(std::string_view name, std::string_view content) {
  const std::string path = ProgramFile(name);
  // A file the user made read-only stays as it is, as DOS would refuse to rewrite it (the
  // rename below would otherwise replace it regardless).
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
    RunTimeErrorStop(kAccessDenied);
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RunTimeErrorStop(DosErrorFromErrno(errno, true));
  const auto fail = [&](int error) {
    ::close(fd);
    std::remove(temporary.c_str());
    RunTimeErrorStop(DosErrorFromErrno(error, true));
  };
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    written += static_cast<std::size_t>(put);
  }
  // The new content is on the disk before it takes the old file's name, so that no moment
  // leaves the user with neither file whole.
  if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    RunTimeErrorStop(DosErrorFromErrno(error, true));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    RunTimeErrorStop(DosErrorFromErrno(error, true));
  }
}

}  // namespace tasto
