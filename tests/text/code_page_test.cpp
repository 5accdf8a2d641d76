#include "text/code_page.h"

#include <gtest/gtest.h>

namespace {

using namespace text::literals;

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
  EXPECT_EQ(differences, 17);  // ó is at 162 in both
  EXPECT_EQ(text::Cp437ToUnicode(134), u'å');
  EXPECT_EQ(text::MazoviaToUnicode(134), u'ą');
}

TEST(CodePage, ConversionReportsWhereItFails) {
  const text::Utf8Conversion euro = text::Utf8ToMazovia("ab€c");
  EXPECT_FALSE(euro.ok);
  EXPECT_EQ(euro.error_offset, 2u);
  EXPECT_EQ(euro.bad_character, U'€');

  const text::Utf8Conversion broken = text::Utf8ToMazovia("a\xC5");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.error_offset, 1u);
  EXPECT_EQ(broken.bad_character, 0u);
}

}  // namespace
