#include "text/messages.h"

#ifndef __EMSCRIPTEN__
#include <libintl.h>
#endif

namespace text {

#ifdef __EMSCRIPTEN__
const char* Tr(const char* message) { return message; }
#else
const char* Tr(const char* message) { return ::dgettext(kMessageDomain, message); }
#endif

std::string Tr(const char* message, std::initializer_list<std::string_view> args) {
  const std::string_view text = Tr(message);
  std::string out;
  const std::string_view* arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%s") == 0 && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace text
