// The program in a web page (built with emscripten). The page (web/page.js) lays out the
// program's folder before main starts: the lesson files come with the page, the program file
// is the WebAssembly module that the page has started (its own bytes, which the start-up
// check verifies against the checksum stamped into them at build time), and the files that
// the program saves there are kept in the browser's storage by the file layer
// (files/browser_store.h), which lays them in again on the next visit. The preferences
// (tastopisarz.ini) are such a file: the page's check boxes write them (a new text from
// tasto_web_with_preference), and each run reads them as it starts. Each run of the program
// is a fresh machine; after the program ends, the page shows its last screen and starts it
// again on request.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/host_preferences.h"
#include "files/browser_store.h"
#include "history/export.h"
#include "history/stored_run.h"
#include "files/safe_file.h"
#include "pc/web/web_machine.h"
#include "shell/program.h"

namespace {

constexpr const char* kProgramFolder = "/tasto";
constexpr const char* kProgramFile = "/tasto/tastopisarz.wasm";
// Any other file the program keeps (TAST.BAK) is read as a copy of TAST.CFG.
constexpr std::size_t kMaxKeptFileBytes = tasto::kMaxConfigFileBytes;

constexpr const char* kPreferencesFile = "/tasto/tastopisarz.ini";
constexpr const char* kRecordFile = "/tasto/tastopisarz.state";
constexpr std::size_t kMaxPreferencesBytes = 64 * 1024;

// Shows that the program has ended (with the failure it stopped on, if any) and resolves
// when the user asks for a new run.
EM_ASYNC_JS(void, tasto_web_finished, (int code, const char* failure), {
  await Module.tasto.finished(code, UTF8ToString(failure));
});
// Hands a run to the page's history (web/history.js), which keeps it in its own module.
EM_JS(void, tasto_web_history_run, (const char* json), {
  if (globalThis.tastoHistory) globalThis.tastoHistory.record(UTF8ToString(json));
});
EM_JS(void, tasto_web_fail, (const char* message), { Module.tasto.fail(UTF8ToString(message)); });
// The browser keeps nothing for the page: the page says so beside the screen.
EM_JS(void, tasto_web_nothing_kept, (), { Module.tasto.nothingKept(); });
// The folder is laid out: the page may put a choice of an earlier version of it into the
// preferences file, before the program reads it.
EM_JS(void, tasto_web_preferences_ready, (), { Module.tasto.preferencesReady(); });
// The page's check boxes show the preferences the first run has read, and may change them.
EM_JS(void, tasto_web_preferences_shown, (int skip_intro, int right_alt),
      { Module.tasto.preferencesShown(!!skip_intro, !!right_alt); });

std::string StoredPreferences() {
  return tasto::files::ReadRegularFile(kPreferencesFile, kMaxPreferencesBytes).content;
}

// The preferences as the folder holds them, and what the page's check boxes show of them: a
// key's last line, whatever its value (as tasto_web_preference reads it). A broken line goes
// to the console (through C's stdio: the page's module carries no iostreams, which would
// bring every locale facet).
struct Preferences {
  tasto::HostPreferences host;
  bool skip_intro = false;  // intro = never
  bool right_alt = false;   // polish_letters = right-alt
};
Preferences ReadPreferences() {
  const std::string text = StoredPreferences();
  std::vector<tasto::PreferenceProblem> problems;
  Preferences read{.host = tasto::ParsePreferences(text, problems)};
  for (const tasto::PreferenceProblem& problem : problems)
    std::fprintf(stderr, "tastopisarz.ini:%d: wiersz pominięty\n", static_cast<int>(problem.line));
  std::vector<tasto::PreferenceProblem> ignored;
  for (const tasto::KeyValueLine& line : tasto::ReadKeyValueLines(text, ignored)) {
    if (line.key == "intro") read.skip_intro = line.value == "never";
    if (line.key == "polish_letters") read.right_alt = line.value == "right-alt";
  }
  return read;
}

// Whether this run plays the introduction; under "first" the note that it has played goes
// into the folder's record (kept in the browser as every file of the folder).
bool IntroPlaysNow(tasto::IntroChoice choice) {
  if (choice != tasto::IntroChoice::kFirst) return choice == tasto::IntroChoice::kAlways;
  const std::string record = tasto::files::ReadRegularFile(kRecordFile, kMaxPreferencesBytes).content;
  if (tasto::IntroPlayedBefore(record)) return false;
  tasto::files::ReplaceFile(kRecordFile, tasto::WithIntroPlayed(record), tasto::files::SpecialTarget::kRefuse);
  return true;
}

std::string g_preference_text;

}  // namespace

int main() {
  // Without its own file the program could not check itself; it does not start unchecked.
  struct stat program {};
  if (::stat(kProgramFile, &program) != 0) {
    tasto_web_fail("Brak pliku programu: strona nie podała modułu programu.");
    return 1;
  }
  // The first run's machine is made while the browser opens the store, which a first visit
  // waits for; the machine of a run that ended stays until the next one starts: its screen
  // is what the page shows meanwhile.
  const auto new_machine = [] {
    return std::make_unique<pc::WebMachine>(pc::WebMachine::Options{.program_path = kProgramFile});
  };
  std::unique_ptr<pc::WebMachine> machine;
  try {
    machine = new_machine();
  } catch (const std::exception& failure) {
    tasto_web_fail(failure.what());
    return 1;
  }
  if (!tasto::files::OpenBrowserStore(kProgramFolder, [](std::string_view) { return kMaxKeptFileBytes; }))
    tasto_web_nothing_kept();
  tasto_web_preferences_ready();
  bool preferences_shown = false;
  for (;;) {
    int code = 0;
    std::string failure;
    try {
      if (!machine) machine = new_machine();
      // Each run of a lesson, in the history's form, to the page's history.
      const tasto::RunObserver history = [](const tasto::RunRecord& run) {
        const std::string json = tasto::history::ExportJson({tasto::history::MakeStoredRun(run, std::time(nullptr))}, {});
        tasto_web_history_run(json.c_str());
      };
      const Preferences preferences = ReadPreferences();
      if (!preferences_shown) tasto_web_preferences_shown(preferences.skip_intro, preferences.right_alt);
      preferences_shown = true;
      code = tasto::RunProgram(*machine, std::nullopt,
                               {.skip_intro = !IntroPlaysNow(preferences.host.intro),
                                .run_observer = history,
                                .polish_letters = preferences.host.polishLetters});
      machine->Flush();
      failure = machine->FailureMessage();
    } catch (const std::exception& failure) {
      tasto_web_fail(failure.what());
      return 1;
    }
    tasto_web_finished(code, failure.c_str());
    machine.reset();
  }
}

// For the page's check boxes, which write the file themselves (the program may be waiting in
// the middle of a run): a preference's value as the file holds it (empty when unset), and
// the file's text with a new value, every other line kept.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tasto_web_preference(const char* key) {
  std::vector<tasto::PreferenceProblem> ignored;
  g_preference_text.clear();
  for (const tasto::KeyValueLine& line : tasto::ReadKeyValueLines(StoredPreferences(), ignored))
    if (line.key == key) g_preference_text = line.value;
  return g_preference_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tasto_web_with_preference(const char* key, const char* value) {
  g_preference_text = tasto::WithKeyValue(StoredPreferences(), key, value);
  return g_preference_text.c_str();
}

}  // extern "C"
