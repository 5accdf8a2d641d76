// Code pages of the text screen: CP437 (the PC's own character set) and Mazovia (CP437 with
// the eighteen Polish letters in place of some accented letters). Every text of the program
// is a string of Mazovia bytes; these tables give each byte's Unicode character, and turn
// UTF-8 source text into Mazovia bytes, at compile time for literals ("Dźwięk"_mz).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/polish_letters.h"

namespace text {

// The glyphs that the PC shows for the codes 0..31 (0 shows as a blank cell).
inline constexpr std::array<char16_t, 32> kCp437Low = {
    u'\u0000', u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',  //   0  ☺☻♥♦♣♠•
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',  //   8 ◘○◙♂♀♪♫☼
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',  //  16 ►◄↕‼¶§▬↨
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',  //  24 ↑↓→←∟↔▲▼
};

// Codes 128..255 of CP437.
inline constexpr std::array<char16_t, 128> kCp437High = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',  // 128 Çüéâäàåç
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',  // 136 êëèïîìÄÅ
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',  // 144 ÉæÆôöòûù
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',  // 152 ÿÖÜ¢£¥₧ƒ
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',  // 160 áíóúñÑªº
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',  // 168 ¿⌐¬½¼¡«»
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',  // 176 ░▒▓│┤╡╢╖
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',  // 184 ╕╣║╗╝╜╛┐
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',  // 192 └┴┬├─┼╞╟
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',  // 200 ╚╔╩╦╠═╬╧
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',  // 208 ╨╤╥╙╘╒╓╫
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',  // 216 ╪┘┌█▄▌▐▀
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',  // 224 αßΓπΣσµτ
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',  // 232 ΦΘΩδ∞φε∩
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',  // 240 ≡±≥≤⌠⌡÷≈
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',  // 248 °∙·√ⁿ²■
};

// The character a CP437 code shows on screen.
constexpr char16_t Cp437ToUnicode(unsigned char code) {
  if (code < 32) return code == 0 ? u' ' : kCp437Low[code];
  if (code == 127) return u'⌂';
  if (code < 128) return code;
  return kCp437High[code - 128];
}

// The character a Mazovia code stands for.
constexpr char16_t MazoviaToUnicode(unsigned char code) {
  if (const std::optional<PolishLetter> p = PolishLetterOfMazovia(code)) return p->letter;
  return Cp437ToUnicode(code);
}

// The Mazovia code of a character; ASCII (controls included) maps to itself, the glyphs of
// the codes 1..31 and 127 map to those codes. Empty when Mazovia has no such character.
constexpr std::optional<unsigned char> UnicodeToMazovia(char32_t c) {
  if (c < 128) return static_cast<unsigned char>(c);
  for (int code = 1; code < 256; ++code)
    if ((code < 32 || code >= 127) && MazoviaToUnicode(static_cast<unsigned char>(code)) == c)
      return static_cast<unsigned char>(code);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at s[i], advancing i. Empty on a malformed sequence: a stray
// or missing continuation byte, a sequence cut off by the end, an overlong form (a character
// in more bytes than it needs), a UTF-16 surrogate (U+D800..U+DFFF) or a code above U+10FFFF.
constexpr std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2
            : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) return std::nullopt;
  char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};  // by the count of extra bytes
  if (c > 0x10FFFF || c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return c;
}

void AppendUtf8(std::string& out, char32_t c);

// Mazovia bytes to UTF-8 (every byte has a character, so this cannot fail).
std::string MazoviaToUtf8(std::string_view mazovia);

// The result of turning UTF-8 into Mazovia: the bytes, or where and why it failed.
struct Utf8Conversion {
  std::string bytes;
  bool ok = true;
  std::size_t error_offset = 0;  // byte offset of the first bad character in the input
  char32_t bad_character = 0;    // 0 when the input is not valid UTF-8 there
};
Utf8Conversion Utf8ToMazovia(std::string_view utf8);

// The compile-time literal: "Zapisz konfigurację"_mz is a string_view of Mazovia bytes.
// It is a string literal operator template over the literal's bytes (an extension that both
// GCC and Clang have): the class-type template parameter of C++20 would be the standard form,
// but Clang 14 crashes on it.
namespace detail {
// Throwing here during constant evaluation is what makes a character without a Mazovia
// code a compile error.
consteval std::size_t MazoviaLength(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const std::optional<char32_t> c = DecodeUtf8(s, i);
    if (!c) throw "malformed UTF-8 in a _mz literal";
    if (!UnicodeToMazovia(*c)) throw "a character of this _mz literal has no Mazovia code";
  }
  return n;
}

template <std::size_t Size>
consteval std::array<char, Size + 1> ToMazovia(std::string_view s) {
  std::array<char, Size + 1> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();)
    out[n++] = static_cast<char>(*UnicodeToMazovia(*DecodeUtf8(s, i)));
  return out;
}

template <char... Utf8>
struct MazoviaBytes {
  static constexpr char utf8[] = {Utf8..., 0};
  static constexpr std::size_t size = MazoviaLength({utf8, sizeof...(Utf8)});
  static constexpr std::array<char, size + 1> bytes = ToMazovia<size>({utf8, sizeof...(Utf8)});
};
}  // namespace detail

inline namespace literals {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... Utf8>
constexpr std::string_view operator""_mz() {
  static_assert(sizeof(Char) == 1, "_mz takes a plain or u8 string literal");
  using Bytes = detail::MazoviaBytes<static_cast<char>(Utf8)...>;
  return {Bytes::bytes.data(), Bytes::size};
}
#pragma GCC diagnostic pop
}  // namespace literals

}  // namespace text
