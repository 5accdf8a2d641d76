#include "app/messages.h"

#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <libintl.h>
#endif

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

#ifndef TASTO_LOCALE_FROM_BIN
#error "the build names the installed locale folder relative to the programs' (TASTO_LOCALE_FROM_BIN)"
#endif

namespace tasto::app {

#ifdef __EMSCRIPTEN__
// The page's tools run under node at build time and speak English.
void SetUpMessages(const std::string&) {}
#else
namespace {

bool IsFolder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace

void SetUpMessages(const std::string& executable) {
  // Only the messages follow the user's locale: the rest of the process (what the window
  // tells the X server, how numbers are written) stays in the C locale it has always had.
  if (!std::setlocale(LC_MESSAGES, "")) {
    // The locale asked for is not on this machine. Its language still names the catalogue:
    // gettext takes LANGUAGE under any locale but C, so C.UTF-8 with LANGUAGE set from the
    // name (pl_PL.UTF-8 -> pl_PL) speaks as the user asked.
    std::optional<std::string> name = Variable("LC_ALL");
    if (!name) name = Variable("LC_MESSAGES");
    if (!name) name = Variable("LANG");
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") && name && !Variable("LANGUAGE")) {
      const std::string language = name->substr(0, name->find_first_of(".@"));
      if (language != "C" && language != "POSIX") ::setenv("LANGUAGE", language.c_str(), 1);
    }
  }
  const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
  std::filesystem::path locale = bin / "locale";
  if (!IsFolder(locale)) locale = (bin / TASTO_LOCALE_FROM_BIN).lexically_normal();
  ::bindtextdomain(text::kMessageDomain, locale.c_str());
  ::bind_textdomain_codeset(text::kMessageDomain, "UTF-8");
  ::textdomain(text::kMessageDomain);
}

#endif

}  // namespace tasto::app
