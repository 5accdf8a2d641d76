// The run-time error stop, and the program's files read and written through it: a failed
// file operation ends the program with its DOS error number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tasto {

// DOS error numbers of the failures the program can meet.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
};

// The DOS number of a C errno value, for an operation that was reading or writing.
int DosErrorFromErrno(int error, bool writing);

// Gives back the keyboard vector, writes "Runtime error N" at the cursor and ends the
// program with exit code N.
[[noreturn]] void RunTimeErrorStop(int dos_error);

// Does the program's directory hold a regular file of this name?
bool ProgramFileExists(std::string_view name);
// The whole content of a file of the program's directory; a failure stops the program.
std::string ReadProgramFile(std::string_view name);
// The whole content of any file by its full path; a failure stops the program.
std::string ReadFileOrStop(const std::string& path);
// Replaces a file of the program's directory; a failure stops the program. The content
// goes to a temporary file (name + ".tmp") first, reaches the disk, and is renamed over the
// old one, so a failed write leaves the old file whole. A read-only old file is refused (5).
void WriteProgramFile(std::string_view name, std::string_view content);

}  // namespace tasto
