// The program in a web page (built with emscripten). The page (web/page.js) lays out the
// program's folder before main starts: the lesson files come with the page, the program file
// is the WebAssembly module that the page has started (its own bytes, which the start-up
// check verifies against the checksum stamped into them at build time), and the files that
// the program saves there are kept in the browser's storage by the file layer
// (files/browser_store.h), which lays them in again on the next visit. Each run of the program is a
// fresh machine; after the program ends, the page shows its last screen and starts it again
// on request.
#include <emscripten.h>

#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "config/config_file.h"
#include "files/browser_store.h"
#include "history/export.h"
#include "history/stored_run.h"
#include "pc/web/web_machine.h"
#include "shell/program.h"

namespace {

constexpr const char* kProgramFolder = "/tasto";
constexpr const char* kProgramFile = "/tasto/tastopisarz.wasm";
// Any other file the program keeps (TAST.BAK) is read as a copy of TAST.CFG.
constexpr std::size_t kMaxKeptFileBytes = tasto::kMaxConfigFileBytes;

EM_JS(int, tasto_web_skip_intro, (), { return Module.tasto.skipIntro() ? 1 : 0; });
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

}  // namespace

int main() {
  // Without its own file the program could not check itself; it does not start unchecked.
  std::error_code error;
  if (!std::filesystem::exists(kProgramFile, error)) {
    tasto_web_fail("Brak pliku programu: strona nie podała modułu programu.");
    return 1;
  }
  if (!tasto::files::OpenBrowserStore(kProgramFolder, [](std::string_view) { return kMaxKeptFileBytes; }))
    tasto_web_nothing_kept();
  // The machine of the run that ended stays until the next one starts: its screen is
  // what the page shows meanwhile.
  std::unique_ptr<pc::WebMachine> machine;
  for (;;) {
    int code = 0;
    std::string failure;
    try {
      machine.reset();
      machine = std::make_unique<pc::WebMachine>(pc::WebMachine::Options{.program_path = kProgramFile});
      // Each run of a lesson, in the history's form, to the page's history.
      const tasto::RunObserver history = [](const tasto::RunRecord& run) {
        const std::string json = tasto::history::ExportJson({tasto::history::MakeStoredRun(run, std::time(nullptr))}, {});
        tasto_web_history_run(json.c_str());
      };
      code = tasto::RunProgram(*machine, std::nullopt,
                               {.skip_intro = tasto_web_skip_intro() != 0, .run_observer = history});
      machine->Flush();
      failure = machine->FailureMessage();
    } catch (const std::exception& failure) {
      tasto_web_fail(failure.what());
      return 1;
    }
    tasto_web_finished(code, failure.c_str());
  }
}
