/*
 * Carries text between Mazovia bytes and UTF-8 at run time, on the tables of the header. One
 * direction writes a character for each byte; the other decodes, looks up and stops at the first
 * character it cannot place.
 */
#include "text/code_page.h"

namespace text {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+0142 (ł) gives 0xC0 | 5 = 0xC5, then 0x80 | 2 = 0x82.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string MazoviaToUtf8(std::string_view mazovia) {
  std::string out;
  out.reserve(mazovia.size() * 2);
  for (char ch : mazovia) {
    const auto code = static_cast<unsigned char>(ch);
    // Line ends and tabs stay what they are; other controls show their glyphs.
    if (code == '\n' || code == '\r' || code == '\t')
      out += ch;
    else
      AppendUtf8(out, MazoviaToUnicode(code));
  }
  return out;
}

Utf8Conversion Utf8ToMazovia(std::string_view utf8) {
  Utf8Conversion result;
  // Enough for the whole result: a character takes one byte in Mazovia and at least one in UTF-8.
  result.bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const std::optional<char32_t> c = DecodeUtf8(utf8, i);
    const std::optional<unsigned char> code = c ? UnicodeToMazovia(*c) : std::nullopt;
    if (!code) {
      result.ok = false;
      // DecodeUtf8 has already moved i past a well-formed character that Mazovia lacks, so the
      // offset comes from start.
      result.error_offset = start;
      result.bad_character = c.value_or(0);
      return result;
    }
    result.bytes += static_cast<char>(*code);
  }
  return result;
}

}  // namespace text
