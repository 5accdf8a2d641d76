/*
 * Checks the conversions between UTF-8, Mazovia bytes and Unicode code points. The _mz literals
 * are converted by the compiler, so a wrong code in the static assertions stops the build before a
 * test can run. The run-time tests then cover the letters, a round trip, the reported place of a
 * failure and the limits of the UTF-8 decoder.
 */
#include "text/code_page.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace text::literals;

// A hex escape takes in every hex digit after it; w and k are none, so the escapes end where they
// should.
static_assert("Dźwięk"_mz == std::string_view("D\xA6wi\x91k"));
static_assert("┌─┐"_mz == std::string_view("\xDA\xC4\xBF"));
static_assert("←↑↓→█▄▀"_mz == std::string_view("\x1B\x18\x19\x1A\xDB\xDC\xDF"));

TEST(CodePage, EveryPolishLetterHasItsMazoviaCode) {
  const std::string_view letters = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_mz;
  const std::string_view codes =
      "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";
  EXPECT_EQ(letters, codes);
}

TEST(CodePage, MazoviaRoundTripsThroughUtf8ForEveryByte) {
  std::string all;
  // Leaves 252 codes; two that shared a character could not both come back.
  for (int code = 1; code < 256; ++code)
    if (code != '\n' && code != '\r' && code != '\t') all += static_cast<char>(code);
  const text::Utf8Conversion back = text::Utf8ToMazovia(text::MazoviaToUtf8(all));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.bytes, all);
}

TEST(CodePage, Cp437AndMazoviaDifferOnlyInThePolishLettersButO) {
  int differences = 0;
  for (int code = 0; code < 256; ++code)
    differences += text::Cp437ToUnicode(code) != text::MazoviaToUnicode(code);
  // Of the 18 letters, all but one differ.
  EXPECT_EQ(differences, 17);  // ó is at 162 in both
  EXPECT_EQ(text::Cp437ToUnicode(134), u'å');
  EXPECT_EQ(text::MazoviaToUnicode(134), u'ą');
}

TEST(CodePage, ConversionReportsWhereItFails) {
  const text::Utf8Conversion euro = text::Utf8ToMazovia("ab€c");
  EXPECT_FALSE(euro.ok);
  // The offset counts bytes: a and b take 0 and 1, so the euro sign starts at 2.
  EXPECT_EQ(euro.error_offset, 2u);
  EXPECT_EQ(euro.bad_character, U'€');

  const text::Utf8Conversion broken = text::Utf8ToMazovia("a\xC5");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.error_offset, 1u);
  // C5 opens a two-byte form that is cut off, so there is no character to report, only its place.
  EXPECT_EQ(broken.bad_character, 0u);
}

TEST(CodePage, Utf8DecoderTakesShortestFormsOfScalarValuesOnly) {
  const struct {
    std::string_view bytes;
    std::optional<char32_t> decoded;
  } cases[] = {
      {"\x7F", U'\x7F'},
      {"\xC2\x80", U'\x80'},
      {"\xDF\xBF", U'\x7FF'},
      {"\xE0\xA0\x80", U'\x800'},
      {"\xED\x9F\xBF", U'\xD7FF'},
      {"\xEE\x80\x80", U'\xE000'},
      {"\xEF\xBF\xBF", U'\xFFFF'},
      {"\xF0\x90\x80\x80", U'\x10000'},
      {"\xF4\x8F\xBF\xBF", U'\x10FFFF'},
      // Overlong forms: each character in one byte more than it needs.
      {"\xC0\x80", std::nullopt},
      {"\xC1\xBF", std::nullopt},
      {"\xE0\x80\x80", std::nullopt},
      {"\xE0\x9F\xBF", std::nullopt},
      {"\xF0\x80\x80\x80", std::nullopt},
      {"\xF0\x8F\xBF\xBF", std::nullopt},
      // UTF-16 surrogates, alone or as a pair, are no characters.
      {"\xED\xA0\x80", std::nullopt},
      {"\xED\xBF\xBF", std::nullopt},
      {"\xED\xA0\xBD\xED\xB8\x80", std::nullopt},
      // Beyond U+10FFFF, cut off, a stray continuation byte, a lead byte of five.
      {"\xF4\x90\x80\x80", std::nullopt},
      {"\xE2\x82", std::nullopt},
      {"\x80", std::nullopt},
      {"\xF8\x88\x80\x80\x80", std::nullopt},
  };
  for (const auto& c : cases) {
    std::size_t i = 0;
    const std::optional<char32_t> decoded = text::DecodeUtf8(c.bytes, i);
    EXPECT_EQ(decoded, c.decoded) << ::testing::PrintToString(std::string(c.bytes));
    // The index moves past a decoded character but stays put on failure, so a caller's loop must
    // not count on it to advance.
    EXPECT_EQ(i, decoded ? c.bytes.size() : 0u);
  }
  // A literal is checked by the same decoder at compile time.
  static_assert([] {
    std::size_t i = 0;
    // These three bytes carry the value 0x80, which fits in two (C2 80).
    return !text::DecodeUtf8("\xE0\x82\x80", i).has_value();
  }());
}

}  // namespace
