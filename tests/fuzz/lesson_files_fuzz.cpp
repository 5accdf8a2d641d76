// libFuzzer target: any bytes as a lesson material file. The checks must never crash; a
// file they pass must let the picks end, with material that obeys the file's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "material/lesson_files.h"
#include "pc/scripted/scripted_machine.h"
#include "run/run_state.h"

namespace {

// The program folder the picks read from: one per process, removed at its end.
struct Folder {
  Folder() : path(std::filesystem::temp_directory_path() / ("tasto-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tasto;
  if (size == 0) return 0;
  // The first byte chooses the kind of file; the rest is its content.
  const bool paragraphs = data[0] & 1;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  const MaterialCheck check = CheckMaterialContent(content, paragraphs);
  if (check.fault != MaterialFault::kNone) {
    if (MaterialFaultMessage(paragraphs ? "TAST.L35" : "TAST.L32", check).empty()) std::abort();
    return 0;
  }

  pc::ScriptedMachine machine;
  tasto::RunScope run(machine);
  static const Folder folder;
  std::string& ProgramDirectory = run.State().programDirectory;
  ProgramDirectory = folder.path.string() + "/";
  run.State().randomGenerator.seed(size);
  const std::string name = paragraphs ? "TAST.L35" : "TAST.L32";
  std::ofstream(ProgramDirectory + name, std::ios::binary | std::ios::trunc) << content;
  try {
    if (paragraphs) {
      const MaterialParagraph paragraph = PickMaterialParagraph();
      const std::vector<std::string> lines = ReadMaterialParagraph(paragraph.number);
      int count = 0;
      for (const std::string& line : lines) count += static_cast<int>(line.size()) + 1;
      if (lines.empty() || lines.size() > kMaxParagraphLines || count != paragraph.characterCount)
        std::abort();
    } else {
      const MaterialLines lines = PickMaterialLines(name);
      if (lines.characterCount != static_cast<int>(lines.text.size()) || lines.text.size() > 240)
        std::abort();
    }
  } catch (const pc::ProgramExit&) {
    std::abort();  // a file that passed the checks must not stop the program
  }
  return 0;
}
