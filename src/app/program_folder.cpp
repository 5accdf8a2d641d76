#include "app/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/messages.h"
#include "app/preferences.h"
#include "config/host_preferences.h"
#include "files/safe_file.h"

#ifndef TASTO_DATA_FROM_BIN
#error "the build names the installed data folder relative to the programs' (TASTO_DATA_FROM_BIN)"
#endif

namespace tasto::app {

const std::vector<std::string> kLessonFiles = {"TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"};

namespace {

namespace fs = std::filesystem;

// The lesson files are some tens of KB; nothing an install ships comes near this.
constexpr std::size_t kMaxLessonFileBytes = 16 * 1024 * 1024;

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> Home(const Environment& env) {
  if (const std::optional<std::string> home = env("HOME"); home && !home->empty()) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0])
    return std::string(entry->pw_dir);
  return std::nullopt;
}

// Makes path and every missing folder above it with mode 0700.
bool MakeFolders(const fs::path& path, std::string& error) {
  fs::path made;
  for (const fs::path& part : path) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    error =
        Tr("cannot make the folder %s: %s", {made.string(), files::Describe({files::Fault::kSystem, errno})});
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = Tr("%s is not a folder", {path.string()});
    return false;
  }
  return true;
}

// The folder's record of the files copied into it is a few lines.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// A file's checksum as the record keeps it (FNV-1a, 64 bits, in hex).
std::string Checksum(std::string_view content) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : content) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return out;
}

std::optional<std::string> RecordedChecksum(const std::string& record, const std::string& key) {
  std::vector<PreferenceProblem> ignored;
  std::optional<std::string> found;
  for (const KeyValueLine& line : ReadKeyValueLines(record, ignored))
    if (line.key == key) found = line.value;
  return found;
}

// A file an install (or a school) provides and the copy in the user's folder.
struct Copied {
  std::string source;
  std::string target;
  std::string record_key;
};

// Copies source to target when target is missing, or when target is still what was copied
// last time (by the record) and source has changed since; notes in the record what was copied.
bool Bring(const Copied& copy, std::string& record, std::string& error) {
  const files::ReadResult source = files::ReadRegularFile(copy.source, kMaxLessonFileBytes);
  if (!source.outcome.ok()) return true;  // nothing to copy: a lesson file is left to the start-up check
  const std::string source_sum = Checksum(source.content);
  const std::optional<std::string> recorded = RecordedChecksum(record, copy.record_key);
  if (Exists(copy.target)) {
    const files::ReadResult target = files::ReadRegularFile(copy.target, kMaxLessonFileBytes);
    if (!target.outcome.ok()) return true;  // not a file the program may rewrite
    const std::string target_sum = Checksum(target.content);
    if (target_sum == source_sum) {
      // A copy as it came (one made before the record was kept, too): noted from now on.
      if (recorded != source_sum) record = WithKeyValue(record, copy.record_key, source_sum);
      return true;
    }
    if (recorded != target_sum) return true;  // the user's own version, or an old copy of unknown origin
  } else if (!MakeFolders(fs::path(copy.target).parent_path(), error)) {
    return false;
  }
  const files::Outcome written =
      files::ReplaceFile(copy.target, source.content, files::ReplaceOptions{.trusted_folder = true});
  if (!written.ok()) {
    error = Tr("cannot write %s: %s", {copy.target, files::Describe(written)});
    return false;
  }
  record = WithKeyValue(record, copy.record_key, source_sum);
  return true;
}

}  // namespace

Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
}

std::optional<ProgramFolder> ChooseProgramFolder(const std::string& executable, const Environment& env,
                                                 std::string& error) {
  const fs::path exe(executable);
  const std::string own_folder = WithSlash(exe.parent_path().string());
  const std::string name = exe.filename().string();
  ProgramFolder folder;
  std::string unfit;  // why a portable folder cannot keep the program's files
  if (Exists(own_folder + "TAST.L32")) {
    if (const files::Outcome fit = files::CheckFolder(own_folder); !fit.ok()) {
      unfit = files::Describe(fit);
    } else if (::access(own_folder.c_str(), W_OK) != 0) {
      unfit = files::Describe({files::Fault::kSystem, errno});
    } else {
      folder.folder = own_folder;
      folder.program_path = own_folder + name;
      folder.preferences_file = own_folder + "tastopisarz.ini";
      return folder;
    }
  }
  folder.installed = true;
  folder.installed_files = WithSlash((exe.parent_path() / TASTO_DATA_FROM_BIN).lexically_normal().string());
  if (!unfit.empty()) {
    folder.instead_of_portable = true;
    folder.installed_files = own_folder;
  }
  std::string data_home;
  if (const std::optional<std::string> xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    data_home = *xdg;
  } else if (const std::optional<std::string> home = Home(env)) {
    data_home = WithSlash(*home) + ".local/share";
  } else {
    error = Tr("no home folder (HOME is not set) for the program's files");
    return std::nullopt;
  }
  folder.folder = WithSlash(data_home) + "tastopisarz/";
  folder.program_path = folder.folder + name;
  if (folder.instead_of_portable)
    folder.notice = Tr("the program's files are in %s (%s: %s)", {folder.folder, own_folder, unfit});
  std::string config_home;
  if (const std::optional<std::string> xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    config_home = *xdg;
  else if (const std::optional<std::string> home = Home(env))
    config_home = WithSlash(*home) + ".config";
  if (!config_home.empty()) folder.preferences_file = WithSlash(config_home) + "tastopisarz/tastopisarz.ini";
  const std::optional<std::string> sysconf = env("TASTOPISARZ_SYSCONFDIR");
  folder.school_defaults = WithSlash(sysconf && !sysconf->empty() ? *sysconf : std::string("/etc")) + "tastopisarz/";
  return folder;
}

bool PrepareProgramFolder(const ProgramFolder& folder, std::string& error) {
  if (!folder.installed) return true;
  if (!MakeFolders(folder.folder, error)) return false;
  if (const files::Outcome fit = files::CheckFolder(folder.folder); !fit.ok()) {
    error =
        Tr("the folder %s is not fit for the program's files (%s); it must be the user's own and closed "
           "to others",
           {folder.folder, files::Describe(fit)});
    return false;
  }
  const std::string record_file = RecordFileOf(folder.folder);
  const std::string record_before = files::ReadRegularFile(record_file, kMaxRecordBytes).content;
  std::string record = record_before;
  std::vector<Copied> copies;
  for (const std::string& file : kLessonFiles)
    copies.push_back({folder.installed_files + file, folder.folder + file, "seeded." + file});
  // TAST.CFG from the read-only portable folder in whose place this one stands, else the school's.
  std::string settings = folder.school_defaults + "TAST.CFG";
  if (folder.instead_of_portable && Exists(folder.installed_files + "TAST.CFG"))
    settings = folder.installed_files + "TAST.CFG";
  copies.push_back({settings, folder.folder + "TAST.CFG", "seeded.TAST.CFG"});
  if (!folder.preferences_file.empty())
    copies.push_back({folder.school_defaults + "tastopisarz.ini", folder.preferences_file, "seeded.tastopisarz.ini"});
  for (const Copied& copy : copies)
    if (!Bring(copy, record, error)) return false;
  if (record != record_before) {
    const files::Outcome written =
        files::ReplaceFile(record_file, record, files::ReplaceOptions{.trusted_folder = true});
    if (!written.ok()) {
      error = Tr("cannot write %s: %s", {record_file, files::Describe(written)});
      return false;
    }
  }
  return true;
}

}  // namespace tasto::app
