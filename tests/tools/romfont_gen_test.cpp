// The ROM-font generator as the build runs it, on the build's own console font and on
// altered copies of it: the glyphs are found through the font's Unicode table, whatever
// their order, and a font that lacks a character stops the build with its name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using Bytes = std::vector<unsigned char>;

const std::string kGenerator = std::string(TASTO_BUILD_DIR) + "/tools/tasto-romfont-gen";
const std::string kFont = std::string(TASTO_BUILD_DIR) + "/generated/rom_font.psf";
constexpr std::size_t kGlyphs = 256, kGlyphBytes = 16, kTable = 4 + kGlyphs * kGlyphBytes;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The Unicode table's entry of each glyph, its FFFF end included.
std::vector<Bytes> TableEntries(const Bytes& psf) {
  std::vector<Bytes> entries(1);
  for (std::size_t at = kTable; at + 1 < psf.size() && entries.size() <= kGlyphs; at += 2) {
    entries.back().insert(entries.back().end(), {psf[at], psf[at + 1]});
    if (psf[at] == 0xFF && psf[at + 1] == 0xFF) entries.emplace_back();
  }
  entries.pop_back();
  return entries;
}

struct Generated {
  int status;
  std::string table, errors;
};

Generated Generate(const tasto::testing::TempDir& dir, const Bytes& psf) {
  WriteBytes(dir.File("font.psf"), psf);
  const std::string command = "'" + kGenerator + "' '" + dir.File("font.psf") + "' '" + dir.File("out.cpp") +
                              "' 2>'" + dir.File("errors.txt") + "'";
  const int status = std::system(command.c_str());
  return {status, dir.Read("out.cpp"), dir.Read("errors.txt")};
}

class RomFontGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = ReadBytes(kFont);
    ASSERT_GT(font_.size(), kTable) << kFont;
    ASSERT_EQ(TableEntries(font_).size(), kGlyphs);
  }
  tasto::testing::TempDir dir_;
  Bytes font_;
};

TEST_F(RomFontGenerator, FindsEveryGlyphThroughTheUnicodeTableWhateverTheOrder) {
  const Generated original = Generate(dir_, font_);
  ASSERT_EQ(original.status, 0) << original.errors;
  EXPECT_NE(original.table.find("kRomFont8x16"), std::string::npos);

  // The same glyphs and table entries in the opposite order.
  Bytes reversed(font_.begin(), font_.begin() + 4);
  for (std::size_t g = kGlyphs; g-- > 0;)
    reversed.insert(reversed.end(), font_.begin() + static_cast<long>(4 + g * kGlyphBytes),
                    font_.begin() + static_cast<long>(4 + (g + 1) * kGlyphBytes));
  const std::vector<Bytes> entries = TableEntries(font_);
  for (std::size_t g = kGlyphs; g-- > 0;)
    reversed.insert(reversed.end(), entries[g].begin(), entries[g].end());
  ASSERT_NE(reversed, font_);

  const Generated from_reversed = Generate(dir_, reversed);
  ASSERT_EQ(from_reversed.status, 0) << from_reversed.errors;
  EXPECT_EQ(from_reversed.table, original.table);
}

TEST_F(RomFontGenerator, StopsOnAFontWithoutTheCharacterOfACode) {
  // The house of code 127 (U+2302) taken out of the table: the entry of its glyph keeps only
  // its end.
  std::vector<Bytes> entries = TableEntries(font_);
  bool found = false;
  for (Bytes& entry : entries) {
    for (std::size_t i = 0; i + 1 < entry.size(); i += 2)
      if (entry[i] == 0x02 && entry[i + 1] == 0x23) found = true;
    if (found) {
      entry = {0xFF, 0xFF};
      break;
    }
  }
  ASSERT_TRUE(found);
  Bytes altered(font_.begin(), font_.begin() + kTable);
  for (const Bytes& entry : entries) altered.insert(altered.end(), entry.begin(), entry.end());

  const Generated result = Generate(dir_, altered);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.errors.find("no glyph for U+2302, the character of code 127 of code page 437"),
            std::string::npos)
      << result.errors;
}

TEST_F(RomFontGenerator, StopsOnAFontWithoutAUnicodeTable) {
  Bytes plain(font_.begin(), font_.begin() + kTable);
  plain[2] &= static_cast<unsigned char>(~0x02);
  const Generated result = Generate(dir_, plain);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.errors.find("has no Unicode table"), std::string::npos) << result.errors;
}

}  // namespace
