#include "shell/startup_checks.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/config_file.h"
#include "config/config_recovery.h"
#include "dos/run_time_error.h"
#include "input/keyboard_hook.h"
#include "material/lesson_files.h"
#include "material/program_stamp.h"
#include "run/run_state.h"
#include "screen/screen.h"

// The slot the build stamps (see program_stamp.h). Volatile and kept, so that the compiler
// neither drops it nor folds its bytes into the code that reads them.
extern "C" {
struct TastoProgramStamp {
  std::uint8_t bytes[tasto::kStampMarkerSize + tasto::kStampValueSize];
};
[[gnu::used]] volatile TastoProgramStamp tasto_program_stamp = [] {
  TastoProgramStamp stamp{};
  for (std::size_t i = 0; i < tasto::kStampMarkerSize; ++i) stamp.bytes[i] = tasto::kStampMarker[i];
  return stamp;
}();
}

namespace tasto {

namespace {

// The largest program file that is checked (a build of the program is a few MB; one with
// the sanitizers some tens).
constexpr std::size_t kMaxProgramFileBytes = 256 * 1024 * 1024;

// Is there a directory entry of this name, of any kind?
bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that is running, when the system names it.
std::string RunningProgramFile() {
  struct stat st {};
  return ::stat("/proc/self/exe", &st) == 0 ? std::string("/proc/self/exe") : std::string();
}

// The folder a path lies in ("." for a bare name), or empty for an empty path.
std::string FolderOf(const std::string& path) {
  if (path.empty()) return path;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A broken program file is named by the last part of named_as ("programu" when that is empty).
void CheckProgramFile(const std::string& path, const std::string& named_as) {
  if (ProgramFileIntact(path)) return;
  const std::string shown_name = named_as.empty() ? std::string("programu") : BaseName(named_as);
  BrokenFileStop("Blad w pliku " + shown_name + " - plik programu zostal zmieniony lub uszkodzony.");
}

// Checks the running program's file (once a process) and tells whether own, the file the
// machine names as the program's, is another file in the running program's folder: then it
// is the program's file too. Kept apart from CheckStartupFiles, whose part that every start
// runs the page's browser compiles on its first call: it has no running file.
[[gnu::noinline]] bool CheckRunningProgram(const std::string& running, const std::string& own) {
  char resolved[4096];
  const ssize_t n = ::readlink(running.c_str(), resolved, sizeof resolved - 1);
  const std::string resolved_path =
      n > 0 ? std::string(resolved, static_cast<std::size_t>(n)) : std::string();
  const std::string running_folder = FolderOf(resolved_path);
  // The running file cannot change under a running process (a new build replaces it by
  // a new file), so one check a process is enough: tests start the program many times.
  static bool running_intact = false;
  if (!running_intact) CheckProgramFile(running, resolved_path);
  running_intact = true;
  return !running_folder.empty() && SameFile(FolderOf(own), running_folder) && !SameFile(own, running);
}

// The content of a lesson file; a missing one, or one that cannot be read, stops the program.
std::string ReadLessonFile(std::string_view name) {
  files::ReadResult read = files::ReadRegularFile(ProgramFile(name), kMaxMaterialFileBytes);
  if (read.outcome.ok()) return std::move(read.content);
  // Whether there is an entry of that name at all is asked only when the read fails.
  if (!EntryExists(ProgramFile(name))) StopOnBrokenMaterial(name, {MaterialFault::kMissing});
  RunTimeErrorStop(DosErrorOf(read.outcome, false));
}

}  // namespace

bool ProgramFileIntact(const std::string& path) {
  char marker[kStampMarkerSize];
  for (std::size_t i = 0; i < kStampMarkerSize; ++i)
    marker[i] = static_cast<char>(tasto_program_stamp.bytes[i]);
  // One pass over the file as it is read, never the whole file in memory.
  ProgramStampCheck check(std::string_view(marker, kStampMarkerSize));
  ReadFileInPiecesOrStop(path, kMaxProgramFileBytes, [&](std::string_view piece) { check.Add(piece); });
  return check.Intact();
}

void CheckStartupFiles() {
  // The program file: the one running, and the one the machine names as the program's own
  // file when that is another file that exists in the running program's folder (the replay
  // tool in a folder with the program it plays). The file of that name in any other folder
  // is not the program's and is never read: an installed program runs from its bin/ with a
  // per-user program folder, where a file of the program's name is the user's own.
  const std::string running = RunningProgramFile();
  const std::string own = TheMachine().ProgramPath();
  // Without a running file to compare with (the page, whose program is the module laid in
  // its folder), the machine's own file is the program.
  const bool own_is_the_program = running.empty() || CheckRunningProgram(running, own);
  if (own_is_the_program && EntryExists(own)) CheckProgramFile(own, own);

  for (const std::string_view name : {"TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"}) {
    const MaterialCheck check = CheckMaterialContent(ReadLessonFile(name), name == kParagraphFileName);
    if (check.fault != MaterialFault::kNone) StopOnBrokenMaterial(name, check);
  }

  if (!EntryExists(ProgramFile(kConfigFileName))) {
    WriteLine("Nie moge znalesc pliku TAST.CFG...");
    ConfigRecoveryPrompt();
  }
  WriteLine("");
}

}  // namespace tasto
