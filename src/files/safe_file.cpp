#include "files/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "text/messages.h"

#ifdef __EMSCRIPTEN__
#include "files/browser_store.h"
#endif

namespace tasto::files {

namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkostemp's XXXXXX
constexpr int kMaxLinks = 40;                      // as the kernel's own limit

Outcome System(int error) { return {Fault::kSystem, error}; }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; returns the errno of a failed close, 0 otherwise.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The user is the running one, or for a file another user keeps (CheckFolderOwnersFile) that
// user.
bool OwnedByOrRoot(const struct stat& st, uid_t user) { return st.st_uid == user || st.st_uid == 0; }

// The descriptor a name of the /dev/fd kind stands for.
std::optional<int> DescriptorOfExactName(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (!path.starts_with(folder) || path.size() == folder.size() || path.size() > folder.size() + 9)
      continue;
    int fd = 0;
    for (const char c : std::string_view(path).substr(folder.size())) {
      if (c < '0' || c > '9') return std::nullopt;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return std::nullopt;
}

// Where path leads: its symbolic links followed (each of them the user's or root's) to the
// name that is no link (it may not exist yet), or to a name of an open descriptor, which the
// system opens as the descriptor's file.
struct Resolved {
  std::string path;
  std::optional<int> descriptor;
  bool system_link = false;  // a link of /proc (the running program, a descriptor): the system follows it
};
Outcome Resolve(std::string path, Resolved& resolved, uid_t user = ::geteuid()) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (const std::optional<int> fd = DescriptorOfExactName(path)) {
      resolved = {path, fd, true};
      return {};
    }
    // The system's own links name what a process has open, which may have no name any more
    // (a program file replaced by a new build): they are opened as they stand.
    if (path.starts_with("/proc/")) {
      resolved = {path, std::nullopt, true};
      return {};
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return System(errno);
      resolved = {path, std::nullopt, false};
      return {};
    }
    if (!S_ISLNK(st.st_mode)) {
      resolved = {path, std::nullopt, false};
      return {};
    }
    if (!OwnedByOrRoot(st, user)) return {Fault::kForeignLink, 0};
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return System(n < 0 ? errno : ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
  }
  return System(ELOOP);
}

#ifndef __EMSCRIPTEN__  // the page's folder is the browser's store: only a real folder is resolved
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}
#endif

// Writes all of content at the descriptor's offset; returns 0 or the errno.
int WriteAll(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    written += static_cast<std::size_t>(put);
  }
  return 0;
}

// Writes all of content at offset; returns 0 or the errno.
int WriteAllAt(int fd, std::string_view content, off_t offset) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::pwrite(fd, content.data() + written, content.size() - written,
                                 offset + static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;
    written += static_cast<std::size_t>(put);
  }
  return 0;
}

// Takes an exclusive lock on an open file, waiting a while for another holder (a save of
// another copy takes milliseconds); one that holds it longer (anyone who may read the file
// can lock it) is not waited for, nor is a file system without locks.
void Lock(int fd) {
  constexpr int kMostWaitMs = 2000;
  for (int waited = 0; waited < kMostWaitMs; ++waited) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return;
    ::usleep(1000);
  }
}

// fsync, where the file supports it (devices and pipes may not).
int Sync(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
  return errno;
}

void SyncFolder(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has happened; a folder that cannot be synced leaves it to the system.
  if (fd.Valid()) (void)::fsync(fd.Get());
}

mode_t CreationMode() {
#ifdef __EMSCRIPTEN__
  // Emscripten's umask reads 777 and is applied to no file it makes; taken at its word it
  // would leave every new file without permissions (its file systems check them).
  return 0644;
#else
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
#endif
}

// Removes the temporaries that earlier saves of target_name were cut short with: regular
// files of this user only, never followed, and only those no save holds the lock of (a save
// under way in another copy of the program keeps its temporary).
void RemoveStaleTemporaries(const std::string& folder, std::string_view target_name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, target_name)) continue;
    Descriptor fd(
        ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save under way
    // Still the same file under that name (not renamed away meanwhile): it is stale.
    struct stat named {};
    if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st.st_dev && named.st_ino == st.st_ino)
      (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Makes a temporary of its own name for target_name in folder and locks it. A temporary that
// another copy's clean-up removed between its making and the lock is made again. -1 with
// errno set when none can be made.
int MakeLockedTemporary(const std::string& folder, const std::string& target_name, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "/." + target_name + std::string(kTemporaryInfix) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    Lock(fd);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

// Writes into an existing device or pipe as it is.
Outcome WriteInto(const std::string& path, std::string_view content) {
  // Without O_NONBLOCK a pipe without a reader would wait for ever.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return System(errno);
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) (void)::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  if (const int error = WriteAll(fd.Get(), content)) return System(error);
  if (const int error = Sync(fd.Get())) return System(error);
  if (const int error = fd.Close()) return System(error);
  return {};
}

// Rewrites a regular file in place, under a lock against another copy's rewrite. The room
// for the new content is taken first, so that a full disk leaves the old content as it was;
// the new content, padded to the old length where the reader allows it, goes in with one
// write and reaches the disk before the file is cut to its length.
Outcome RewriteInPlace(const std::string& path, const struct stat& expected, std::string_view content,
                       char padding, const std::optional<Ownership>& like) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return System(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return System(errno);
  if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
    return {Fault::kNotRegular, 0};
  Lock(fd.Get());
  if (::fstat(fd.Get(), &st) != 0) return System(errno);  // as the last rewrite left it
  // A mode asked for (a copy of a private file) is the file's before the content goes in.
  if (like && (st.st_mode & 07777) != (like->mode & 07777) && ::fchmod(fd.Get(), like->mode & 07777) != 0)
    return System(errno);
  const auto old_size = static_cast<std::size_t>(st.st_size);
  std::string padded;
  std::string_view body = content;
  if (padding != 0 && content.size() < old_size) {
    padded.reserve(old_size);
    padded.append(content);
    padded.append(old_size - content.size(), padding);
    body = padded;
  }
#ifdef __linux__
  // The blocks without a change of length: the file reads as before until the write.
  if (body.size() > old_size &&
      ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(body.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
    return System(errno);
#endif
  if (const int error = WriteAllAt(fd.Get(), body, 0)) return System(error);
  if (const int error = Sync(fd.Get())) return System(error);
  if (body.size() > content.size()) {
    // The padded file already reads as the new content; a cut that fails leaves it so.
    if (::ftruncate(fd.Get(), static_cast<off_t>(content.size())) == 0) (void)Sync(fd.Get());
  } else if (content.size() < old_size) {
    if (::ftruncate(fd.Get(), static_cast<off_t>(content.size())) != 0) return System(errno);
    if (const int error = Sync(fd.Get())) return System(error);
  }
  if (const int error = fd.Close()) return System(error);
  return {};
}

// The system's reasons for the errors a file's read or save meets, worded as the C library
// words them in English and translated in the programs' own catalogue, so that a message
// speaks the user's language whether or not the system's own translations are installed.
// Any other errno gets the system's text.
std::string SystemReason(int error) {
  // clang-format off
  static constexpr struct { int error; const char* reason; } kReasons[] = {
      {EPERM,        text::ToTranslate("Operation not permitted")},
      {ENOENT,       text::ToTranslate("No such file or directory")},
      {EIO,          text::ToTranslate("Input/output error")},
      {ENXIO,        text::ToTranslate("No such device or address")},
      {EAGAIN,       text::ToTranslate("Resource temporarily unavailable")},
      {ENOMEM,       text::ToTranslate("Cannot allocate memory")},
      {EACCES,       text::ToTranslate("Permission denied")},
      {EBUSY,        text::ToTranslate("Device or resource busy")},
      {EEXIST,       text::ToTranslate("File exists")},
      {EXDEV,        text::ToTranslate("Invalid cross-device link")},
      {ENOTDIR,      text::ToTranslate("Not a directory")},
      {EISDIR,       text::ToTranslate("Is a directory")},
      {EINVAL,       text::ToTranslate("Invalid argument")},
      {ENFILE,       text::ToTranslate("Too many open files in system")},
      {EMFILE,       text::ToTranslate("Too many open files")},
      {ETXTBSY,      text::ToTranslate("Text file busy")},
      {EFBIG,        text::ToTranslate("File too large")},
      {ENOSPC,       text::ToTranslate("No space left on device")},
      {EROFS,        text::ToTranslate("Read-only file system")},
      {ENAMETOOLONG, text::ToTranslate("File name too long")},
      {ELOOP,        text::ToTranslate("Too many levels of symbolic links")},
      {EDQUOT,       text::ToTranslate("Disk quota exceeded")},
      {ENOTSUP,      text::ToTranslate("Operation not supported")},
      {ENOSYS,       text::ToTranslate("Function not implemented")},
      {ESTALE,       text::ToTranslate("Stale file handle")},
  };
  // clang-format on
  for (const auto& [number, reason] : kReasons)
    if (number == error) return text::Tr(reason);
  return std::strerror(error);
}

}  // namespace

std::string Describe(const Outcome& outcome) {
  switch (outcome.fault) {
    case Fault::kNone: return text::Tr("done");
    case Fault::kSystem: return SystemReason(outcome.error);
    case Fault::kNotRegular: return text::Tr("not a regular file");
    case Fault::kTooLarge: return text::Tr("larger than the limit");
    case Fault::kReadOnly: return text::Tr("the file is read-only");
    case Fault::kForeignLink: return text::Tr("a symbolic link of another user");
    case Fault::kForeignFolder: return text::Tr("a folder of another user");
    case Fault::kOpenFolder: return text::Tr("a folder other users can write to");
  }
  return {};
}

bool IsTemporaryName(std::string_view name, std::string_view target_name) {
  // "." + target name + ".tmp-" + six characters of mkostemp's set.
  const std::size_t prefix = 1 + target_name.size() + kTemporaryInfix.size();
  if (name.size() != prefix + kTemporaryRandomLength || !name.starts_with('.') ||
      name.substr(1, target_name.size()) != target_name ||
      name.substr(1 + target_name.size(), kTemporaryInfix.size()) != kTemporaryInfix)
    return false;
  for (const char c : name.substr(prefix)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

namespace {

// Reads a regular file of at most max_bytes bytes, handing each piece read to take; the
// file's ownership and size (as it was opened) are set before the first piece.
Outcome ReadPieces(const std::string& path, std::size_t max_bytes, Ownership& ownership, std::size_t& size,
                   const std::function<void(std::string_view)>& take) {
  Resolved resolved;
  if (const Outcome outcome = Resolve(path, resolved); !outcome.ok()) return outcome;
  // The name found is no link (a link put there since is not followed), or the system's.
  const int no_follow = resolved.system_link ? 0 : O_NOFOLLOW;
  Descriptor fd(::open(resolved.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow));
  if (!fd.Valid()) return System(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return System(errno);
  if (S_ISDIR(st.st_mode)) return System(EISDIR);
  if (!S_ISREG(st.st_mode)) return {Fault::kNotRegular, 0};
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) return {Fault::kTooLarge, 0};
  ownership = {static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid};
  size = static_cast<std::size_t>(st.st_size);
  char buffer[1 << 16];
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return System(errno);
    }
    // A file that grows while it is read is cut off at the cap rather than followed.
    total += static_cast<std::size_t>(got);
    if (total > max_bytes) return {Fault::kTooLarge, 0};
    take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return {};
}

}  // namespace

ReadResult ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  ReadResult result;
  std::size_t size = 0;
  result.outcome = ReadPieces(path, max_bytes, result.ownership, size, [&](std::string_view piece) {
    if (result.content.empty()) result.content.reserve(size);
    result.content.append(piece);
  });
  if (!result.outcome.ok()) result.content.clear();
  return result;
}

Outcome ReadRegularFileInPieces(const std::string& path, std::size_t max_bytes,
                                const std::function<void(std::string_view)>& take) {
  Ownership ownership;
  std::size_t size = 0;
  return ReadPieces(path, max_bytes, ownership, size, take);
}

namespace {

// CheckFolder for the folder's user: user, or the owner of the folder when none is given
// (filled in then).
Outcome CheckFolderOf(const std::string& folder, std::optional<uid_t>& user) {
#ifdef __EMSCRIPTEN__
  // The page's file system is the page's own: no other user, and modes it does not keep.
  (void)folder;
  if (!user) user = ::geteuid();
  return {};
#else
  Resolved resolved;
  if (const Outcome outcome = Resolve(WithoutTrailingSlashes(folder), resolved, user.value_or(::geteuid()));
      !outcome.ok())
    return outcome;
  struct stat st {};
  if (::stat(resolved.path.c_str(), &st) != 0) return System(errno);
  if (!S_ISDIR(st.st_mode)) return System(ENOTDIR);
  if (!user) user = st.st_uid;
  if (!OwnedByOrRoot(st, *user)) return {Fault::kForeignFolder, 0};
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) return {Fault::kOpenFolder, 0};
  return {};
#endif
}

Outcome CheckFileOf(const std::string& path, std::optional<uid_t> user) {
  // For another user's file the folder comes first: it tells whose links are followed.
  if (!user)
    if (const Outcome outcome = CheckFolderOf(FolderOf(path), user); !outcome.ok()) return outcome;
  Resolved resolved;
  if (const Outcome outcome = Resolve(path, resolved, *user); !outcome.ok()) return outcome;
  if (resolved.descriptor) return {Fault::kNotRegular, 0};
  if (const Outcome outcome = CheckFolderOf(FolderOf(path), user); !outcome.ok()) return outcome;
  if (FolderOf(resolved.path) != FolderOf(path)) return CheckFolderOf(FolderOf(resolved.path), user);
  return {};
}

}  // namespace

Outcome CheckFolder(const std::string& folder) {
  std::optional<uid_t> user = ::geteuid();
  return CheckFolderOf(folder, user);
}

Outcome CheckProgramFile(const std::string& path) { return CheckFileOf(path, ::geteuid()); }

Outcome CheckFolderOwnersFile(const std::string& path) { return CheckFileOf(path, std::nullopt); }

LookUp LookUpFile(const std::string& path) {
  LookUp look_up;
  Resolved resolved;
  if (look_up.outcome = Resolve(path, resolved); !look_up.outcome.ok()) return look_up;
  struct stat st {};
  if (::stat(resolved.path.c_str(), &st) == 0) {
    look_up.exists = true;
  } else if (errno != ENOENT) {
    look_up.outcome = System(errno);
  }
  return look_up;
}

std::optional<int> DescriptorOfName(const std::string& path) {
  Resolved resolved;
  if (!Resolve(path, resolved).ok()) return std::nullopt;
  return resolved.descriptor;
}

Outcome WriteToDescriptor(int fd, std::string_view content) {
  if (const int error = WriteAll(fd, content)) return System(error);
  return {};
}

Outcome ReplaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options) {
  Resolved resolved{path, std::nullopt, false};
  if (options.follow_link) {
    if (const Outcome outcome = Resolve(path, resolved); !outcome.ok()) return outcome;
  } else {
    resolved.descriptor = DescriptorOfExactName(path);
  }
  if (resolved.descriptor) {
    // An open descriptor (standard output) is written into as it stands: a file the shell
    // opened for appending keeps what it held.
    if (options.special != SpecialTarget::kWriteInto) return {Fault::kNotRegular, 0};
    return WriteToDescriptor(*resolved.descriptor, content);
  }
  const std::string& target = resolved.path;
  const std::string folder = FolderOf(target);
  if (options.trusted_folder) {
    if (const Outcome outcome = CheckFolder(FolderOf(path)); !outcome.ok()) return outcome;
    if (folder != FolderOf(path))
      if (const Outcome outcome = CheckFolder(folder); !outcome.ok()) return outcome;
  }

  struct stat old {};
  bool exists = ::lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return System(errno);
  if (exists && S_ISLNK(old.st_mode)) {
    exists = false;  // a name to replace, link and all: nothing of it is taken or followed
  } else if (exists) {
    if (S_ISDIR(old.st_mode)) return System(EISDIR);
    if (!S_ISREG(old.st_mode))
      return options.special == SpecialTarget::kWriteInto ? WriteInto(target, content)
                                                          : Outcome{Fault::kNotRegular, 0};
    // A file the user made read-only stays as it is, for root too (whom access lets through).
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return {Fault::kReadOnly, 0};
  }

  const std::string name = BaseNameOf(target);
  RemoveStaleTemporaries(folder, name);
  std::string temporary;
  Descriptor fd(MakeLockedTemporary(folder, name, temporary));
  if (!fd.Valid()) {
    const int error = errno;
    // A folder the user may not write to, with a file the user may: rewrite the file.
    if (exists && (error == EACCES || error == EPERM)) {
#ifdef __EMSCRIPTEN__
      if (const int failure = KeepInBrowserStore(target, content)) return System(failure);
#endif
      return RewriteInPlace(target, old, content, options.padding, options.like);
    }
    return System(error);
  }
  const auto fail = [&](int failure) {
    fd.Close();
    (void)::unlink(temporary.c_str());
    return System(failure);
  };
  std::optional<Ownership> like = options.like;
  if (!like && exists) like = Ownership{static_cast<unsigned>(old.st_mode & 07777), old.st_uid, old.st_gid};
  if (like) {
    // The owner first: a change of owner clears the set-id bits that fchmod then restores.
    if (like->uid != ::geteuid() || like->gid != ::getegid())
      if (::fchown(fd.Get(), like->uid, like->gid) != 0)
        (void)::fchown(fd.Get(), static_cast<uid_t>(-1), like->gid);
    if (::fchmod(fd.Get(), like->mode & 07777) != 0) return fail(errno);
  } else if (::fchmod(fd.Get(), CreationMode()) != 0) {
    return fail(errno);
  }
  if (const int failure = WriteAll(fd.Get(), content)) return fail(failure);
  // The new content is on the disk before it takes the old file's name, so that no moment
  // leaves the user with neither file whole.
  if (const int failure = Sync(fd.Get())) return fail(failure);
#ifdef __EMSCRIPTEN__
  // The page keeps its folder in the browser: stored before it takes the name, so that a
  // refused store leaves the old file in both places.
  if (const int failure = KeepInBrowserStore(target, content)) return fail(failure);
#endif
  // Renamed while its lock is held, so that no other copy's clean-up takes it meanwhile.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  const int closed = fd.Close();
  SyncFolder(folder);
  return closed == 0 ? Outcome{} : System(closed);
}

}  // namespace tasto::files
