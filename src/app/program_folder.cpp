#include "app/program_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    error = "cannot make the folder " + made.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path.string() + " is not a folder";
    return false;
  }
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
      unfit = std::strerror(errno);
    } else {
      folder.folder = own_folder;
      folder.program_path = own_folder + name;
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
    error = "no home folder (HOME is not set) for the program's files";
    return std::nullopt;
  }
  folder.folder = WithSlash(data_home) + "tastopisarz/";
  folder.program_path = folder.folder + name;
  if (folder.instead_of_portable)
    folder.notice = "the program's files are in " + folder.folder + " (" + own_folder + ": " + unfit + ")";
  return folder;
}

bool PrepareProgramFolder(const ProgramFolder& folder, std::string& error) {
  if (!folder.installed) return true;
  if (!MakeFolders(folder.folder, error)) return false;
  if (const files::Outcome fit = files::CheckFolder(folder.folder); !fit.ok()) {
    error = "the folder " + folder.folder + " is not fit for the program's files (" + files::Describe(fit) +
            "); it must be the user's own and closed to others";
    return false;
  }
  std::vector<std::string> seeds = kLessonFiles;
  if (folder.instead_of_portable) seeds.push_back("TAST.CFG");
  for (const std::string& file : seeds) {
    const std::string target = folder.folder + file;
    if (Exists(target)) continue;  // the user's copy, edited or not, stays
    const files::ReadResult installed = files::ReadRegularFile(folder.installed_files + file, kMaxLessonFileBytes);
    if (!installed.outcome.ok()) continue;  // the start-up check reports the missing file
    const files::Outcome written =
        files::ReplaceFile(target, installed.content, files::ReplaceOptions{.trusted_folder = true});
    if (!written.ok()) {
      error = "cannot write " + target + ": " + files::Describe(written);
      return false;
    }
  }
  return true;
}

}  // namespace tasto::app
