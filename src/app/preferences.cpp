/*
 * Reads the preferences file and decides whether the introduction plays, reporting trouble on err
 * and carrying on. LoadPreferences checks the path, reads the file and parses it; a failure in
 * either of the first two steps gives the default preferences. IntroPlaysNow keeps its note in the
 * record file, which it reads only under IntroChoice::kFirst.
 */
#include "app/preferences.h"

#include <cerrno>
#include <ostream>
#include <vector>

#include "app/messages.h"
#include "files/safe_file.h"

namespace tasto::app {

namespace {

// A preferences file is a few lines; anything near this is not one.
constexpr std::size_t kMaxPreferencesBytes = 64 * 1024;

// The accepted values as the problem report lists them, joined by commas; name takes free text and
// gets a description instead. A key that is not in kPreferenceKeys gives an empty string.
std::string ValuesOf(std::string_view key) {
  if (key == "name") return Tr("a text of up to 60 characters, no control characters");
  std::string out;
  for (const PreferenceKey& known : kPreferenceKeys) {
    if (known.key != key) continue;
    for (std::string_view value : known.values) {
      if (value.empty()) continue;
      if (!out.empty()) out += ", ";
      out += value;
    }
  }
  return out;
}

}  // namespace

HostPreferences LoadPreferences(const std::string& path, std::ostream& err) {
  // The file lies in a folder of the user's: one another user could change is not read.
  if (const files::Outcome trusted = files::CheckProgramFile(path); !trusted.ok()) {
    if (trusted.fault == files::Fault::kSystem && trusted.error == ENOENT) return {};  // no folder, no file
    err << Tr("%s: cannot be read (%s); the preferences keep their defaults",
              {path, files::Describe(trusted)})
        << "\n";
    return {};
  }
  const files::ReadResult read = files::ReadRegularFile(path, kMaxPreferencesBytes);
  if (!read.outcome.ok()) {
    // The folder can be there without the file, which is as ordinary as having neither and stays
    // unreported.
    if (read.outcome.fault != files::Fault::kSystem || read.outcome.error != ENOENT)
      err << Tr("%s: cannot be read (%s); the preferences keep their defaults",
                {path, files::Describe(read.outcome)})
          << "\n";
    return {};
  }
  std::vector<PreferenceProblem> problems;
  const HostPreferences preferences = ParsePreferences(read.content, problems);
  for (const PreferenceProblem& problem : problems) {
    // The place reads as path:line, such as tastopisarz.ini:3.
    const std::string where = path + ":" + std::to_string(problem.line);
    switch (problem.kind) {
      case PreferenceProblem::Kind::kNotKeyValue:
        err << Tr("%s: not a line of the form key = value; the line is ignored", {where});
        break;
      case PreferenceProblem::Kind::kNoKey:
        err << Tr("%s: no key before '='; the line is ignored", {where});
        break;
      case PreferenceProblem::Kind::kBadValue:
        err << Tr("%s: %s does not take the value \"%s\" (it takes %s); its default stays",
                  {where, problem.key, problem.value, ValuesOf(problem.key)});
        break;
    }
    err << "\n";
  }
  return preferences;
}

// The folder must end in a slash: /a/ gives /a/tastopisarz.state, while /a would give
// /atastopisarz.state.
std::string RecordFileOf(const std::string& folder) { return folder + "tastopisarz.state"; }

bool IntroPlaysNow(IntroChoice choice, const std::string& record_file, std::ostream& err) {
  // The other choices are settled without touching the record: kAlways plays, anything else does
  // not.
  if (choice != IntroChoice::kFirst) return choice == IntroChoice::kAlways;
  const files::ReadResult read = files::ReadRegularFile(record_file, kMaxPreferencesBytes);
  if (IntroPlayedBefore(read.content)) return false;
  // The new content is built from what was just read, since PrepareProgramFolder keeps its
  // checksums in this same file.
  const files::Outcome written = files::ReplaceFile(record_file, WithIntroPlayed(read.content),
                                                    files::ReplaceOptions{.trusted_folder = true});
  if (!written.ok())
    err << Tr("%s: cannot be written (%s); the introduction will play again next time",
              {record_file, files::Describe(written)})
        << "\n";
  return true;
}

}  // namespace tasto::app
