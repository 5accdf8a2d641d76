// Reading and replacing files on the host without being led astray by what lies on the
// disk: links planted beside a file, devices and pipes where a file is expected, files too
// large to hold, folders the user cannot write to or that others can. Every file the
// programs read or write goes through here (the tutor's TAST.* files, the program check, the
// material converter).
//
// Links are followed only when they are the user's or root's: a link of another user, at a
// file or at a folder, is refused (kForeignLink) before anything is opened through it.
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
// the new one, whole. A temporary is locked (flock) while its save is under way; one that a
// killed save left behind is never read, and the next save of the same file removes it once
// it holds its lock, so that saves of several copies at once never undo one another (the
// last one to finish wins).
//
// Where the folder cannot be written but the file can (a shared install), the file is
// rewritten in place instead, under a lock: the new content, padded to the old length with a
// byte its reader ignores (ReplaceOptions::padding), goes in with one write and reaches the
// disk before the file is cut to its length, so that the file reads as the old content or
// the new one at every step. A target that is a symbolic link is saved through it (the link
// stays) unless the caller replaces the name itself. A file without any write bit is
// refused, for root as well.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tasto::files {

enum class Fault {
  kNone,
  kSystem,         // a system call failed; error holds its errno
  kNotRegular,     // a pipe, device or socket where a regular file is wanted
  kTooLarge,       // more bytes than the cap
  kReadOnly,       // the target has no write bit, or the user may not write it
  kForeignLink,    // a symbolic link that is neither the user's nor root's
  kForeignFolder,  // a folder of another user (not root), which the program never writes into
  kOpenFolder,     // a folder that other users may write to (group or others, no sticky bit)
};

struct Outcome {
  Fault fault = Fault::kNone;
  int error = 0;  // the errno of kSystem (EISDIR for a folder)
  bool ok() const { return fault == Fault::kNone; }
};

// The reason in a few words, in the user's language (text/messages.h; English by default):
// the system's text for kSystem ("No space left on device"), "not a regular file", "larger
// than the limit", "the file is read-only", "a symbolic link of another user", "a folder of
// another user", "a folder other users can write to".
std::string Describe(const Outcome& outcome);

// Who a file belongs to and its permission bits.
struct Ownership {
  unsigned mode = 0;  // the permission bits (07777)
  unsigned uid = 0;
  unsigned gid = 0;
};

struct ReadResult {
  std::string content;  // empty unless outcome.ok()
  Outcome outcome;
  Ownership ownership;  // the file's, when outcome.ok()
};

// The whole content of a regular file of at most max_bytes bytes. A folder is
// {kSystem, EISDIR}.
ReadResult ReadRegularFile(const std::string& path, std::size_t max_bytes);
// The same file handed to take in pieces, in file order, so that it is never held whole; the
// outcome is ReadRegularFile's (pieces taken before a failure stand).
Outcome ReadRegularFileInPieces(const std::string& path, std::size_t max_bytes,
                                const std::function<void(std::string_view)>& take);

// What ReplaceFile does with a target that exists and is neither a regular file nor a
// folder (a device, a pipe).
enum class SpecialTarget {
  kRefuse,     // kNotRegular: the program's own files are regular files or nothing
  kWriteInto,  // write the content into it as it is (a name the user gave: /dev/stdout)
};

struct ReplaceOptions {
  SpecialTarget special = SpecialTarget::kRefuse;
  // The folder written into must be fit for the program's files (CheckFolder), and so must
  // the folder of the name when a link leads elsewhere.
  bool trusted_folder = false;
  // false: a link at path is replaced as a name (the new file takes the link's place),
  // never written through.
  bool follow_link = true;
  // The new file's mode and owner (as far as the process may give it); none: the old
  // file's, or for a new file the usual mode under the umask.
  std::optional<Ownership> like = std::nullopt;
  // A byte that the file's reader ignores at the end (the DOS end-of-file mark, Ctrl-Z):
  // a rewrite in place that shortens the file pads the new content with it before the file
  // is cut, so that no moment of the rewrite leaves the new text with the old one's tail.
  // 0: none (such a rewrite is only whole once it is cut).
  char padding = 0;
};

// Replaces (or creates) the file at path with content, as described at the top.
Outcome ReplaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options);
inline Outcome ReplaceFile(const std::string& path, std::string_view content, SpecialTarget special) {
  return ReplaceFile(path, content, ReplaceOptions{.special = special});
}

// Is folder fit to keep the program's files in: after its links (the user's or root's
// only), a folder of the user or of root that no one else may write to, or only with the
// sticky bit (as /tmp). kForeignFolder, kOpenFolder, kForeignLink, or kSystem (ENOTDIR for
// what is not a folder, ENOENT for none). A browser page's own file system always is.
Outcome CheckFolder(const std::string& folder);

// The one check for a file that the program keeps in its folder and opens by other means
// (a database the library opens itself): ok when the folder it lies in passes CheckFolder
// and no link at path is another user's. A file that is not there yet is fine.
Outcome CheckProgramFile(const std::string& path);

// The same rule for a file that another user keeps in a folder of their own (a learner's
// preferences, read for a teacher's report): that folder's owner stands for the user, so the
// folder must be theirs or root's that no one else may write to, and a link at path must be
// theirs or root's. A folder the running user owns is checked exactly as CheckProgramFile.
Outcome CheckFolderOwnersFile(const std::string& path);

// Does a file (of any kind) exist at path, its links followed (the user's or root's only)?
// exists is false for "no such file" only; every other failure of the look-up is in
// outcome.
struct LookUp {
  bool exists = false;
  Outcome outcome;
};
LookUp LookUpFile(const std::string& path);

// Which open descriptor a name stands for, when it is one: "/dev/stdout" (1), "/dev/stderr"
// (2), "/dev/fd/N" and "/proc/self/fd/N" (N). A name that leads there through a link of the
// user's counts as well. None for any other name.
std::optional<int> DescriptorOfName(const std::string& path);

// Writes all of content into the open descriptor fd at its offset (appending where it was
// opened for appending): nothing is replaced or cut. An error for a closed descriptor
// (EBADF) or a full device.
Outcome WriteToDescriptor(int fd, std::string_view content);

// Is name (a folder entry, without its folder) the name of a temporary that ReplaceFile
// makes for a target named target_name?
bool IsTemporaryName(std::string_view name, std::string_view target_name);

}  // namespace tasto::files
