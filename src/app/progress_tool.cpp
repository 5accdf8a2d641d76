/*
 * Runs one command of the learner's history tool from parsed arguments to exit code.
 * RunProgressTool sends a class report off first, since that works on its own list of folders; any
 * other command needs one folder, whose history store is either imported into or loaded and turned
 * into text, CSV, JSON or HTML. Reports leave through Write, which picks the stream or a file, and
 * a missing store gives an empty report. A class report also works out a distinct shown name for
 * learners whose names clash. Messages go to err, so that out carries only the report or the
 * import's result.
 */
#include "app/progress_tool.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/command_line.h"
#include "app/keyboard_snapshot.h"
#include "app/messages.h"
#include "config/host_preferences.h"
#include "files/safe_file.h"
#include "history/class_report.h"
#include "history/export.h"
#include "history/history_recorder.h"
#include "history/html_report.h"
#include "history/text_report.h"

// POSIX leaves the declaration of environ to the program. Open hands it to xdg-open, which finds
// the desktop session through variables such as DISPLAY.
extern char** environ;

namespace tasto::app {
namespace {

constexpr const char* kName = "tastopisarz-postepy";
// 512 shifted left by 20 bits is 536,870,912 bytes (512 MiB), the limit Import gives when it reads
// the whole export into memory.
constexpr std::size_t kMostImportBytes = 512u << 20;

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The error_code overload reports a failed lookup by returning false instead of throwing, so a
// path that cannot be examined counts as absent here.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// A learner's progress; a store that does not exist yet is an empty history.
bool Load(const std::string& path, history::Progress& progress, history::Status& status) {
  // Returns with progress and status as the caller made them, so they must come in freshly
  // constructed. ClassReport tests for the file itself first, because there a missing store is to
  // be reported and not shown as an empty history.
  if (!Exists(path)) return true;
  return history::LoadProgress(path, progress, status);
}

// With no output name the content goes to out; otherwise it replaces the named file. The result is
// used directly as the tool's exit code, 3 meaning a file that could not be written.
int Write(const std::optional<std::string>& output, const std::string& content, std::ostream& out,
          std::ostream& err) {
  if (!output) {
    out << content;
    return 0;
  }
  const files::Outcome outcome = files::ReplaceFile(*output, content, files::SpecialTarget::kWriteInto);
  if (outcome.ok()) return 0;
  err << kName << ": " << Tr("%s: cannot write: %s", {*output, files::Describe(outcome)}) << "\n";
  return 3;
}

// Expects the report to be on disk already, which is why the failure message can still point to
// it. The name is passed as its own argument with no shell between, so blanks and quotes in it
// need no escaping.
int Open(const std::string& file, std::ostream& err) {
  const char* const argv[] = {"xdg-open", file.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so any nonzero result means that no child was
  // started and there is nothing to wait for.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    err << kName << ": " << Tr("cannot start xdg-open; the report is in %s", {file}) << "\n";
    return 1;
  }
  int status = 0;
  // Waits for xdg-open to end and collects the child, so that it does not stay behind as a zombie.
  // Its exit status does not change the result.
  waitpid(pid, &status, 0);
  return 0;
}

// A path written with a slash at its end has an empty filename(), which would spoil the name
// comparisons in HomeOf and FolderName: "klasa/ola/" becomes "klasa/ola", whose filename is "ola".
std::filesystem::path WithoutSlashes(const std::string& dir) {
  std::filesystem::path path(dir);
  while (path.has_parent_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

// The home folder of an installed program's per-user folder (HOME/.local/share/tastopisarz),
// or empty for another folder.
std::filesystem::path HomeOf(const std::string& dir) {
  const std::filesystem::path path = WithoutSlashes(dir);
  const std::filesystem::path share = path.parent_path(), local = share.parent_path();
  // All three levels must match: /home/ola/.local/share/tastopisarz/ gives /home/ola, while
  // /srv/tastopisarz gives an empty path and is treated as an ordinary folder.
  if (path.filename() == "tastopisarz" && share.filename() == "share" && local.filename() == ".local")
    return local.parent_path();
  return {};
}

// A learner's folder by its name, or for a per-user folder (all named tastopisarz) by the
// name of its home.
std::string FolderName(const std::string& dir) {
  std::filesystem::path path = WithoutSlashes(dir);
  if (const std::filesystem::path home = HomeOf(dir); !home.empty()) path = WithoutSlashes(home.string());
  return path.filename().empty() ? dir : path.filename().string();
}

// The name of a learner's preferences (name = ...): tastopisarz.ini in the folder, or for a
// per-user folder in HOME/.config/tastopisarz/ as the program keeps it there. A file is read
// only where the file layer would read it for the folder's owner; empty when there is none.
std::string NameInPreferences(const std::string& dir, std::ostream& err) {
  // The order matters: the file in the folder itself is tried before the one under the home's
  // .config, and the loop stops at the first that can be read.
  std::vector<std::string> files = {WithSlash(dir) + "tastopisarz.ini"};
  if (const std::filesystem::path home = HomeOf(dir); !home.empty())
    files.push_back((home / ".config/tastopisarz/tastopisarz.ini").string());
  for (const std::string& file : files) {
    if (const files::Outcome trusted = files::CheckFolderOwnersFile(file); !trusted.ok()) {
      // A file that does not exist is the ordinary case of a learner without preferences and is
      // passed over silently. Other faults are reported, and the next candidate is still tried.
      if (trusted.fault != files::Fault::kSystem || trusted.error != ENOENT)
        err << kName << ": "
            << Tr("%s: the name was not read (%s); the learner is named by the folder",
                  {file, files::Describe(trusted)})
            << "\n";
      continue;
    }
    const files::ReadResult read = files::ReadRegularFile(file, 64 * 1024);
    if (!read.outcome.ok()) {
      if (read.outcome.fault != files::Fault::kSystem || read.outcome.error != ENOENT)
        err << kName << ": "
            << Tr("%s: the name was not read (%s); the learner is named by the folder",
                  {file, files::Describe(read.outcome)})
            << "\n";
      continue;
    }
    std::vector<PreferenceProblem> problems;  // the learner's to mend, not the report's
    // The first file read settles the matter even if its name is empty; NameLearners then falls
    // back to the folder's name.
    return ParsePreferences(read.content, problems).name;
  }
  return "";
}

// Each learner's shown name: the preferences' name, else the folder's; a name two learners
// share gets the folder in brackets, or the whole path where the folders are named alike too.
void NameLearners(std::vector<history::Learner>& learners, const std::vector<std::string>& dirs,
                  std::ostream& err) {
  // learners and dirs must run in parallel, entry i of one belonging to entry i of the other. The
  // first loop has to finish before any name is final, because whether a name is shared is known
  // only after all are counted.
  std::vector<std::string> own(learners.size()), folder(learners.size());
  std::map<std::string, int> uses, folder_uses;
  for (std::size_t i = 0; i < learners.size(); ++i) {
    folder[i] = FolderName(dirs[i]);
    own[i] = NameInPreferences(dirs[i], err);
    if (own[i].empty()) own[i] = folder[i];
    ++uses[own[i]];
    ++folder_uses[folder[i]];
  }
  for (std::size_t i = 0; i < learners.size(); ++i) {
    learners[i].name = own[i];
    if (uses[own[i]] < 2) continue;
    // Two learners called Ola in /a/x and /b/y become "Ola (x)" and "Ola (y)"; in /a/x and /b/x
    // they become "Ola (/a/x)" and "Ola (/b/x)", since x would not tell them apart.
    const std::string where = folder_uses[folder[i]] < 2 ? folder[i] : dirs[i];
    // Avoids "ola (ola)": a learner already named by the folder ola keeps the plain name, while
    // another who chose the name ola in the folder jan is shown as "ola (jan)".
    learners[i].name = own[i] == where ? where : own[i] + " (" + where + ")";
  }
}

int ClassReport(const ProgressCommand& command, std::ostream& out, std::ostream& err) {
  std::vector<history::Learner> learners;
  for (const std::string& dir : command.class_dirs) {
    history::Learner learner;
    learner.path = WithSlash(dir) + history::kStoreName;
    // The report speaks Polish as the program does; standard error the user's language.
    if (!Exists(learner.path)) {
      learner.status = {history::Failure::kCannotOpen, "nie ma pliku " + std::string(history::kStoreName)};
      err << kName << ": " << Tr("%s: no such file", {learner.path}) << "\n";
    } else if (Load(learner.path, learner.progress, learner.status)) {
      learner.status = {};
    } else {
      err << kName << ": " << learner.path << ": " << history::DescribeStoreFailure(learner.status) << "\n";
    }
    // A learner whose store is missing or unreadable is added too, with the failure in status.
    // Skipping one would also shift the positions by which NameLearners matches learners to
    // class_dirs.
    learners.push_back(std::move(learner));
  }
  NameLearners(learners, command.class_dirs, err);
  switch (command.format) {
    case ProgressCommand::Format::kCsv: return Write(command.output, history::ClassCsv(learners), out, err);
    case ProgressCommand::Format::kHtml:
      return Write(command.output, history::ClassHtml(learners, SnapshotKeyboard()), out, err);
    default: return Write(command.output, history::ClassText(learners), out, err);
  }
}

// The export is read and parsed in full before the store is opened, so a bad file leaves the
// history untouched. Exit code 3 stands for trouble with the file, 1 for trouble with the store.
int Import(const std::string& store_path, const std::string& file, std::ostream& out, std::ostream& err) {
  const files::ReadResult read = files::ReadRegularFile(file, kMostImportBytes);
  if (!read.outcome.ok()) {
    err << kName << ": " << Tr("%s: cannot read: %s", {file, files::Describe(read.outcome)}) << "\n";
    return 3;
  }
  std::vector<history::StoredRun> runs;
  std::string error;
  if (!history::ParseExport(read.content, runs, error)) {
    err << kName << ": " << Tr("%s: %s; nothing was imported", {file, error}) << "\n";
    return 3;
  }
  history::Status status;
  std::unique_ptr<history::Store> store =
      history::Store::Open(store_path, history::Store::Access::kWrite, 5000, status);
  std::size_t added = 0;
  // If Open fails, Add is not called, so status describes whichever of the two steps failed.
  if (!store || !store->Add(runs, added, status)) {
    err << kName << ": "
        << Tr("%s: %s; nothing was imported", {store_path, history::DescribeStoreFailure(status)}) << "\n";
    return 1;
  }
  // With 10 runs in the file and 3 of them known, added is 7 and the longer message is chosen; an
  // export without runs reports 0 of 0 with the shorter one.
  out << (added < runs.size()
              ? Tr("Runs imported: %s of %s (the others were in the history already).",
                   {std::to_string(added), std::to_string(runs.size())})
              : Tr("Runs imported: %s of %s.", {std::to_string(added), std::to_string(runs.size())}))
      << "\n";
  return 0;
}

}  // namespace

int RunProgressTool(const std::vector<std::string>& args, const std::string& executable,
                    const Environment& env, std::ostream& out, std::ostream& err) {
  ProgressCommand command;
  // A value here means the parser has already settled the outcome, and command is not to be used.
  if (const std::optional<int> exit = ParseProgressCommand(args, command, out, err)) return *exit;
  if (!command.class_dirs.empty()) return ClassReport(command, out, err);

  std::string folder;
  if (command.dir) {
    folder = WithSlash(*command.dir);
  } else {
    // The folder the program beside this tool would use.
    std::string error;
    // /usr/bin/tastopisarz-postepy becomes /usr/bin/tastopisarz, so the folder is decided from the
    // same path as for the program itself.
    const std::string program = std::filesystem::path(executable).replace_filename("tastopisarz").string();
    // This only decides on the folder. PrepareProgramFolder is not called, so the folder may not
    // exist yet, a case Load turns into an empty history.
    const std::optional<ProgramFolder> chosen = ChooseProgramFolder(program, env, error);
    if (!chosen) {
      err << kName << ": " << error << "\n";
      return 1;
    }
    folder = chosen->folder;
  }
  const std::string store_path = folder + history::kStoreName;
  if (command.import_file) return Import(store_path, *command.import_file, out, err);

  history::Progress progress;
  history::Status status;
  std::vector<history::StoredRun> runs_with_keys;
  bool loaded = Load(store_path, progress, status);
  // JSON takes its runs from a second reading of the store, made with Runs(true, ...), not from
  // progress.runs. The Exists test keeps a missing store from being opened, and the export then
  // has no runs.
  if (loaded && command.format == ProgressCommand::Format::kJson && Exists(store_path)) {
    std::unique_ptr<history::Store> store =
        history::Store::Open(store_path, history::Store::Access::kRead, 500, status);
    loaded = store && store->Runs(true, runs_with_keys, status);
  }
  if (!loaded) {
    err << kName << ": " << store_path << ": " << history::DescribeStoreFailure(status) << "\n";
    return 1;
  }
  switch (command.format) {
    case ProgressCommand::Format::kText:
      return Write(command.output, history::TextReport(progress, store_path), out, err);
    case ProgressCommand::Format::kCsv:
      return Write(command.output,
                   command.key_table ? history::KeysCsv(progress.keys) : history::RunsCsv(progress.runs), out,
                   err);
    case ProgressCommand::Format::kJson:
      return Write(command.output, history::ExportJson(runs_with_keys, progress.keys), out, err);
    case ProgressCommand::Format::kHtml: {
      const std::string html = history::HtmlReport(progress, SnapshotKeyboard(), store_path);
      std::optional<std::string> output = command.output;
      // Opening needs a file on disk, so a report meant for viewing gets a default name in the
      // learner's folder. Without that wish output stays empty and the HTML goes to out.
      if (command.open && !output) output = folder + "postepy.html";
      // A failed write ends here with its own code, so xdg-open is not started on a missing or
      // outdated report.
      if (const int code = Write(output, html, out, err)) return code;
      return command.open ? Open(*output, err) : 0;
    }
  }
  return 0;
}

}  // namespace tasto::app
