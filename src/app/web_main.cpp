// The program in a web page (built with emscripten). The page (web/page.js) lays out the
// program's folder before main starts: the lesson files come with the page, the program file
// is the WebAssembly module that the page has started (its own bytes, which the start-up
// check verifies against the checksum stamped into them at build time), and TAST.CFG comes
// from the browser's storage when an earlier visit saved one. Each run of the program is a
// fresh machine; after the program ends, the page shows its last screen and starts it again
// on request.
#include <emscripten.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "pc/web/web_machine.h"
#include "shell/program.h"

namespace {

constexpr const char* kProgramFolder = "/tasto";
constexpr const char* kProgramFile = "/tasto/tastopisarz.wasm";
constexpr const char* kStoreFolder = "/store";
constexpr const char* kConfigFile = "TAST.CFG";

EM_JS(int, tasto_web_skip_intro, (), { return Module.tasto.skipIntro() ? 1 : 0; });
// Shows that the program has ended (with the failure it stopped on, if any) and resolves
// when the user asks for a new run.
EM_ASYNC_JS(void, tasto_web_finished, (int code, const char* failure), {
  await Module.tasto.finished(code, UTF8ToString(failure));
});
EM_JS(void, tasto_web_fail, (const char* message), { Module.tasto.fail(UTF8ToString(message)); });

// The copy of TAST.CFG that an earlier visit kept goes into the program's folder.
void RestoreKeptFiles() {
  std::error_code error;
  const std::filesystem::path kept = std::filesystem::path(kStoreFolder) / kConfigFile;
  if (std::filesystem::exists(kept, error))
    std::filesystem::copy_file(kept, std::filesystem::path(kProgramFolder) / kConfigFile,
                               std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace

int main() {
  // Without its own file the program could not check itself; it does not start unchecked.
  std::error_code error;
  if (!std::filesystem::exists(kProgramFile, error)) {
    tasto_web_fail("Brak pliku programu: strona nie podała modułu programu.");
    return 1;
  }
  RestoreKeptFiles();
  // The machine of the run that ended stays until the next one starts: its screen is
  // what the page shows meanwhile.
  std::unique_ptr<pc::WebMachine> machine;
  for (;;) {
    int code = 0;
    std::string failure;
    try {
      machine.reset();
      machine = std::make_unique<pc::WebMachine>(pc::WebMachine::Options{
          .program_path = kProgramFile,
          .persisted_files = {std::string(kProgramFolder) + "/" + kConfigFile},
          .store_folder = kStoreFolder});
      code = tasto::RunProgram(*machine, std::nullopt, {.skip_intro = tasto_web_skip_intro() != 0});
      machine->Flush();
      failure = machine->FailureMessage();
    } catch (const std::exception& failure) {
      tasto_web_fail(failure.what());
      return 1;
    }
    tasto_web_finished(code, failure.c_str());
  }
}
