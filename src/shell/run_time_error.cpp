#include "shell/run_time_error.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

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
  const std::string path = ProgramFile(name);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) RunTimeErrorStop(DosErrorFromErrno(errno, false));
  // A directory opens as a stream that reads as empty; DOS refuses to open one as a file.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RunTimeErrorStop(kAccessDenied);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) RunTimeErrorStop(kDiskReadError);
  return content;
}

void WriteProgramFile(std::string_view name, std::string_view content) {
  const std::string path = ProgramFile(name);
  const std::string temporary = path + ".tmp";
  errno = 0;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) RunTimeErrorStop(DosErrorFromErrno(errno, true));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      RunTimeErrorStop(kDiskWriteError);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    RunTimeErrorStop(DosErrorFromErrno(error, true));
  }
}

}  // namespace tasto
