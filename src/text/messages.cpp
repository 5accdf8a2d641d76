#include "text/messages.h"

#ifndef __EMSCRIPTEN__
#include <libintl.h>
#endif

#include <cstdint>
#include <cstring>

namespace text {
namespace {

// A catalogue in the form msgfmt writes (GNU .mo): a header, then two tables of (length,
// offset) pairs, the messages sorted by their bytes and their translations in the same order,
// each string ending in a NUL.
class Catalogue {
 public:
  explicit Catalogue(std::string_view mo) : mo_(mo) {
    if (Word(0) == kMagic && Word(4) == 0) {
      count_ = Word(8);
      originals_ = Word(12);
      translations_ = Word(16);
      if (originals_ + 8ull * count_ > mo_.size() || translations_ + 8ull * count_ > mo_.size()) count_ = 0;
    }
  }

  // The translation of message, or nullptr.
  const char* Find(const char* message) const {
    std::uint32_t low = 0, high = count_;
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      const char* original = String(originals_, middle);
      if (!original) return nullptr;
      const int order = std::strcmp(message, original);
      if (order == 0) {
        const char* translation = String(translations_, middle);
        return translation && *translation ? translation : nullptr;
      }
      if (order < 0)
        high = middle;
      else
        low = middle + 1;
    }
    return nullptr;
  }

 private:
  static constexpr std::uint32_t kMagic = 0x950412de;  // as written on a little-endian machine

  std::uint32_t Word(std::size_t at) const {
    if (at + 4 > mo_.size()) return 0;
    std::uint32_t word;
    std::memcpy(&word, mo_.data() + at, 4);
    return word;
  }

  // The string at entry i of a table, when it lies whole, NUL and all, inside the file.
  const char* String(std::uint32_t table, std::uint32_t i) const {
    const std::uint64_t length = Word(table + 8ull * i), offset = Word(table + 8ull * i + 4);
    if (offset + length >= mo_.size() || mo_[offset + length] != '\0') return nullptr;
    return mo_.data() + offset;
  }

  std::string_view mo_;
  std::uint32_t count_ = 0, originals_ = 0, translations_ = 0;
};

// The compiled catalogue in use: one for the whole process, as gettext's binding is.
Catalogue& InUse() {
  static Catalogue catalogue{std::string_view()};
  return catalogue;
}

}  // namespace

void UseCatalogue(std::string_view mo) { InUse() = Catalogue(mo); }

const char* Tr(const char* message) {
  if (const char* translation = InUse().Find(message)) return translation;
#ifdef __EMSCRIPTEN__
  return message;
#else
  return ::dgettext(kMessageDomain, message);
#endif
}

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
