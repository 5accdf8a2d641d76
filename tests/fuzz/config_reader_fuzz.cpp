// libFuzzer target: any bytes as TAST.CFG. The reader must never crash, and a file it accepts
// must give settings within their ranges that the writer writes back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tasto;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ConfigValueTexts values;
  const ConfigReadResult read = ParseConfigText(text, StandardSettings(), values);
  if (read.outcome == ConfigReadResult::Outcome::kRejectedLine && read.rejected_line.size() > 255)
    std::abort();
  if (read.outcome != ConfigReadResult::Outcome::kAccepted) {
    if (!(read.settings == StandardSettings())) std::abort();  // nothing of a refused file kept
    return 0;
  }
  for (const ColourPair& pair : read.settings.colours)
    if (pair.znaki > 15 || pair.tlo > 7) std::abort();
  ConfigValueTexts fresh;
  const ConfigReadResult again =
      ParseConfigText(ConfigFileText(read.settings, fresh), StandardSettings(), fresh);
  if (again.outcome != ConfigReadResult::Outcome::kAccepted || !(again.settings == read.settings))
    std::abort();
  return 0;
}
