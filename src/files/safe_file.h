// Reading and replacing files on the host without being led astray by what lies on the
// disk: links planted beside a file, devices and pipes where a file is expected, files too
// large to hold, folders the user cannot write to. Every file the programs read or write goes
// through here (the tutor's TAST.* files, the program check, the material converter).
//
// Reading takes regular files only: the open never blocks (a pipe without a writer, a
// device), anything but a regular file is refused, and so is a file larger than the cap
// the caller gives.
//
// Replacing a file writes the new content to a temporary file with a name of its own in the
// target's folder (made with O_EXCL, so that no link or file there is ever followed or
// overwritten), with the old file's mode and, where the process may, its owner; the content
// reaches the disk, the temporary takes the target's name in one rename, and the folder
// reaches the disk. Whatever moment a save is cut short at, the target is the old file or
// the new one, whole. A temporary that a killed save left behind is never read and is
// removed by the next save of the same file.
//
// Where the folder cannot be written but the file can (a shared install), the file is
// rewritten in place instead. A target that is a symbolic link is saved through it (the link
// stays). A file without any write bit is refused, for root as well.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tasto::files {

enum class Fault {
  kNone,
  kSystem,      // a system call failed; error holds its errno
  kNotRegular,  // a pipe, device or socket where a regular file is wanted
  kTooLarge,    // more bytes than the cap
  kReadOnly,    // the target has no write bit, or the user may not write it
};

struct Outcome {
  Fault fault = Fault::kNone;
  int error = 0;  // the errno of kSystem (EISDIR for a folder)
  bool ok() const { return fault == Fault::kNone; }
};

// The reason in a few English words: the system's text for kSystem ("No space left on
// device"), "not a regular file", "larger than the limit", "the file is read-only".
std::string Describe(const Outcome& outcome);

struct ReadResult {
  std::string content;  // empty unless outcome.ok()
  Outcome outcome;
};

// The whole content of a regular file of at most max_bytes bytes. A folder is
// {kSystem, EISDIR}.
ReadResult ReadRegularFile(const std::string& path, std::size_t max_bytes);

// What ReplaceFile does with a target that exists and is neither a regular file nor a
// folder (a device, a pipe).
enum class SpecialTarget {
  kRefuse,     // kNotRegular: the program's own files are regular files or nothing
  kWriteInto,  // write the content into it as it is (a name the user gave: /dev/stdout)
};

// Replaces (or creates) the file at path with content, as described at the top.
Outcome ReplaceFile(const std::string& path, std::string_view content, SpecialTarget special);

// Is name (a folder entry, without its folder) the name of a temporary that ReplaceFile
// makes for a target named target_name?
bool IsTemporaryName(std::string_view name, std::string_view target_name);

}  // namespace tasto::files
