#include "files/safe_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Follows symbolic links from path to the name that is no link (it may not exist yet).
bool ResolveLinks(std::string path, std::string& resolved, int& error) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        error = errno;
        return false;
      }
      resolved = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      resolved = path;
      return true;
    }
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
  }
  error = ELOOP;
  return false;
}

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
// files of this user only, never followed.
void RemoveStaleTemporaries(const std::string& folder, std::string_view target_name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, target_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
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

// Rewrites a regular file in place: the room for the new content is taken first, so that a
// full disk leaves the old content as it was.
Outcome RewriteInPlace(const std::string& path, const struct stat& expected, std::string_view content) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return System(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return System(errno);
  if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
    return {Fault::kNotRegular, 0};
  if (!content.empty()) {
    const int error = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(content.size()));
    if (error != 0 && error != EINVAL && error != EOPNOTSUPP) return System(error);
  }
  if (const int error = WriteAll(fd.Get(), content)) return System(error);
  if (::ftruncate(fd.Get(), static_cast<off_t>(content.size())) != 0) return System(errno);
  if (const int error = Sync(fd.Get())) return System(error);
  if (const int error = fd.Close()) return System(error);
  return {};
}

}  // namespace

std::string Describe(const Outcome& outcome) {
  switch (outcome.fault) {
    case Fault::kNone: return "done";
    case Fault::kSystem: return std::strerror(outcome.error);
    case Fault::kNotRegular: return "not a regular file";
    case Fault::kTooLarge: return "larger than the limit";
    case Fault::kReadOnly: return "the file is read-only";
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

ReadResult ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  ReadResult result;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    result.outcome = System(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    result.outcome = System(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.outcome = System(EISDIR);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.outcome = {Fault::kNotRegular, 0};
    return result;
  }
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    result.outcome = {Fault::kTooLarge, 0};
    return result;
  }
  result.content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result.outcome = System(errno);
      result.content.clear();
      return result;
    }
    // A file that grows while it is read is cut off at the cap rather than followed.
    if (result.content.size() + static_cast<std::size_t>(got) > max_bytes) {
      result.outcome = {Fault::kTooLarge, 0};
      result.content.clear();
      return result;
    }
    result.content.append(buffer, static_cast<std::size_t>(got));
  }
  return result;
}

Outcome ReplaceFile(const std::string& path, std::string_view content, SpecialTarget special) {
  std::string target;
  int error = 0;
  if (!ResolveLinks(path, target, error)) return System(error);

  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return System(errno);
  if (exists) {
    if (S_ISDIR(old.st_mode)) return System(EISDIR);
    if (!S_ISREG(old.st_mode))
      return special == SpecialTarget::kWriteInto ? WriteInto(target, content) : Outcome{Fault::kNotRegular, 0};
    // A file the user made read-only stays as it is, for root too (whom access lets through).
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return {Fault::kReadOnly, 0};
  }

  const std::string folder = FolderOf(target);
  const std::string name = BaseNameOf(target);
  RemoveStaleTemporaries(folder, name);
  std::string temporary = folder + "/." + name + std::string(kTemporaryInfix) + "XXXXXX";
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    error = errno;
    // A folder the user may not write to, with a file the user may: rewrite the file.
    if (exists && (error == EACCES || error == EPERM)) {
#ifdef __EMSCRIPTEN__
      if (const int failure = KeepInBrowserStore(target, content)) return System(failure);
#endif
      return RewriteInPlace(target, old, content);
    }
    return System(error);
  }
  const auto fail = [&](int failure) {
    fd.Close();
    (void)::unlink(temporary.c_str());
    return System(failure);
  };
  if (exists) {
    // The owner first: a change of owner clears the set-id bits that fchmod then restores.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) (void)::fchown(fd.Get(), static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd.Get(), old.st_mode & 07777) != 0) return fail(errno);
  } else if (::fchmod(fd.Get(), CreationMode()) != 0) {
    return fail(errno);
  }
  if (const int failure = WriteAll(fd.Get(), content)) return fail(failure);
  // The new content is on the disk before it takes the old file's name, so that no moment
  // leaves the user with neither file whole.
  if (const int failure = Sync(fd.Get())) return fail(failure);
  if (const int failure = fd.Close()) return fail(failure);
#ifdef __EMSCRIPTEN__
  // The page keeps its folder in the browser: stored before it takes the name, so that a
  // refused store leaves the old file in both places.
  if (const int failure = KeepInBrowserStore(target, content)) return fail(failure);
#endif
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  SyncFolder(folder);
  return {};
}

}  // namespace tasto::files
