#include "text/messages.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace text {
namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The page has no gettext: Tr looks messages up in the build's own Polish catalogue, as
// msgfmt compiled it, and gives the message itself for one it lacks, for a damaged catalogue
// and after the catalogue is let go.
TEST(CompiledCatalogue, TrFindsTheTranslationsOfTheBuildsCatalogue) {
  const std::string mo = FileBytes(TASTO_BUILD_DIR "/locale/pl/LC_MESSAGES/tastopisarz.mo");
  ASSERT_GT(mo.size(), 1000u);
  UseCatalogue(mo);
  // clang-format off
  const struct { const char* message; const char* polish; } kCases[] = {
      {"Permission denied",                   "brak dostępu"},
      {"Usage",                               "Użycie"},
      {"a folder other users can write to",   "folder, do którego mogą pisać inni użytkownicy"},
      {"--intro and --no-intro cannot both be given", "nie można podać jednocześnie --intro i --no-intro"},
      {"not in the catalogue at all",         "not in the catalogue at all"},
  };
  // clang-format on
  for (const auto& c : kCases) EXPECT_STREQ(Tr(c.message), c.polish) << c.message;
  EXPECT_EQ(Tr("cannot write %s: %s", {"TAST.CFG", Tr("No space left on device")}),
            "nie można zapisać TAST.CFG: brak miejsca na dysku");

  const std::string tables_cut = mo.substr(0, 40);  // the tables lie past the end
  std::string other_magic = mo;
  other_magic[0] ^= 1;
  std::string strings_cut = mo;  // every translation's end lies past the end
  strings_cut.resize(mo.rfind("brak dostępu"));
  for (const std::string& damaged : {tables_cut, other_magic, strings_cut}) {
    UseCatalogue(damaged);
    EXPECT_STREQ(Tr("Permission denied"), "Permission denied");
  }
  UseCatalogue("");
  EXPECT_STREQ(Tr("Usage"), "Usage");
}

}  // namespace
}  // namespace text
