/*
 * Turns failures of the file layer into DOS error numbers and ends the program with them. The file
 * functions here return only on success, so their callers have no error to check; the direction of
 * the operation, reading or writing, picks the number where one fault has two.
 */
#include "dos/run_time_error.h"

#include <cerrno>

#include "pc/key_codes.h"
#include "run/run_state.h"
#include "text/code_page.h"

namespace tasto {

// ENOENT gives 2 when reading but 3 when writing; an errno not listed, such as ENOSPC on a full
// disk, gives 101 when writing.
int DosErrorFromErrno(int error, bool writing) {
  switch (error) {
    // A file that is written is created where missing: only its folder can be missing.
    case ENOENT: return writing ? kPathNotFound : kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kAccessDenied;
    default: return writing ? kDiskWriteError : kDiskReadError;
  }
}

int DosErrorOf(const files::Outcome& outcome, bool writing) {
  switch (outcome.fault) {
    case files::Fault::kNone: return 0;
    // Only this fault carries an errno; the others are told by their kind alone.
    case files::Fault::kSystem: return DosErrorFromErrno(outcome.error, writing);
    case files::Fault::kNotRegular:
    case files::Fault::kReadOnly:
    case files::Fault::kForeignLink:
    case files::Fault::kForeignFolder:
    case files::Fault::kOpenFolder: return kAccessDenied;
    case files::Fault::kTooLarge: return writing ? kDiskWriteError : kDiskReadError;
  }
  return writing ? kDiskWriteError : kDiskReadError;
}

void RunTimeErrorStop(int dos_error) {
  // The vector goes back before Fail, which does not return.
  RestoreKeyboardVector();
  const std::string message = "Runtime error " + std::to_string(dos_error);
  TheMachine().Screen().Write(message + "\r\n");
  TheMachine().Fail(dos_error, message);
}

void BrokenFileStop(std::string_view message) {
  TheMachine().Screen().Write(std::string(message) + "\r\n");
  RestoreKeyboardVector();
  // The screen takes the Mazovia bytes as they are, while Fail is given UTF-8.
  TheMachine().Fail(kBrokenFileExitCode, text::MazoviaToUtf8(message));
}

bool ProgramFileExistsOrStop(std::string_view name) {
  const files::LookUp look_up = files::LookUpFile(ProgramFile(name));
  // A missing file is a successful look-up with exists false, so it passes here; a loop of links
  // (ELOOP) stops with 100.
  if (!look_up.outcome.ok()) RunTimeErrorStop(DosErrorOf(look_up.outcome, false));
  return look_up.exists;
}

std::string ReadProgramFile(std::string_view name, std::size_t max_bytes) {
  return ReadFileOrStop(ProgramFile(name), max_bytes);
}

std::string ReadFileOrStop(const std::string& path, std::size_t max_bytes) {
  files::ReadResult read = files::ReadRegularFile(path, max_bytes);
  if (!read.outcome.ok()) RunTimeErrorStop(DosErrorOf(read.outcome, false));
  // A member of a local is not moved by a plain return: without std::move the whole content would
  // be copied.
  return std::move(read.content);
}

void ReadFileInPiecesOrStop(const std::string& path, std::size_t max_bytes,
                            const std::function<void(std::string_view)>& take) {
  // take may already have had pieces when a later read fails, but the stop keeps the caller from
  // going on with a partial file.
  const files::Outcome outcome = files::ReadRegularFileInPieces(path, max_bytes, take);
  if (!outcome.ok()) RunTimeErrorStop(DosErrorOf(outcome, false));
}

files::ReplaceOptions ProgramFileOptions() {
  return {.special = files::SpecialTarget::kRefuse, .trusted_folder = true, .padding = pc::chr::kCtrlZ};
}

void WriteProgramFile(std::string_view name, std::string_view content, const files::ReplaceOptions& options) {
  const files::Outcome written = files::ReplaceFile(ProgramFile(name), content, options);
  if (!written.ok()) RunTimeErrorStop(DosErrorOf(written, true));
}

}  // namespace tasto
