// The run-time error stop, and the program's files read and written through it: a failed
// file operation ends the program with its DOS error number.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/safe_file.h"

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
// The DOS number of a failed read or write of the file layer: a pipe or device where a file
// belongs and a read-only file are 5 (access denied), a file over its size cap 100 or 101.
int DosErrorOf(const files::Outcome& outcome, bool writing);

// Gives back the keyboard vector, writes "Runtime error N" at the cursor and ends the
// program with exit code N, as a failure the user sees (Machine::Fail).
[[noreturn]] void RunTimeErrorStop(int dos_error);

// The exit code of a stop on a missing or broken file of the program (a lesson file, the
// program file itself).
inline constexpr int kBrokenFileExitCode = 1;
// Writes message (Mazovia bytes, one line) and a line end at the cursor, gives back the
// keyboard vector and ends the program with kBrokenFileExitCode, as a failure the user sees.
[[noreturn]] void BrokenFileStop(std::string_view message);

// Is there a file of this name in the program's directory (links followed, the user's or
// root's only)? "No such file" is false; any other failure of the look-up (a folder that
// cannot be searched, a loop of links, a link of another user) stops the program.
bool ProgramFileExistsOrStop(std::string_view name);
// The whole content of a regular file of the program's directory, of at most max_bytes; a
// failure (a folder, a pipe or device, a larger file) stops the program. Never blocks.
std::string ReadProgramFile(std::string_view name, std::size_t max_bytes);
// The same for any file by its full path.
std::string ReadFileOrStop(const std::string& path, std::size_t max_bytes);
// The same file handed to take in pieces, in file order (files::ReadRegularFileInPieces); a
// failure stops the program as ReadFileOrStop's does.
void ReadFileInPiecesOrStop(const std::string& path, std::size_t max_bytes,
                            const std::function<void(std::string_view)>& take);
// The options every write of a program file uses: the folder must be fit for the program's
// files (files::CheckFolder), and a rewrite in place pads with the DOS end-of-file mark,
// which the readers of the TAST.* files stop at.
files::ReplaceOptions ProgramFileOptions();
// Replaces a file of the program's directory through files::ReplaceFile (a temporary of its
// own name, renamed over the old file once whole; the file rewritten in place where the
// folder is closed to the user; through a symbolic link of the user's unless options say
// otherwise); a failure stops the program and leaves the old file whole. A read-only old
// file, one that is not a regular file, a link of another user and a folder that another
// user owns or may write to are refused (5) before anything is written.
void WriteProgramFile(std::string_view name, std::string_view content,
                      const files::ReplaceOptions& options = ProgramFileOptions());

}  // namespace tasto
