// tasto-screen-read SHOT.ppm ROW...
// Reads rows of text off a picture of the window (a binary PPM, e.g. converted from a window
// dump): the display sits centred at the largest whole scale that fits, each character cell
// is 9 x 16 dots, and a cell's character is the ROM font glyph whose dots match the cell's
// dots that differ from its background (taken from the cell's top right dot, which is
// background for every character but the line-drawing ones), or else one of the program's
// Polish letters of its own font (read as the letter). Prints each row as UTF-8, one line a
// row; a cell that matches no glyph reads as "?". Exit status 2 for an unusable file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "input/polish_font.h"
#include "pc/font.h"
#include "pc/text_screen.h"
#include "text/code_page.h"

namespace {

constexpr int kCellWidth = 9, kCellHeight = 16;
constexpr int kDisplayWidth = 80 * kCellWidth, kDisplayHeight = 25 * kCellHeight;

struct Picture {
  int width = 0, height = 0;
  std::string rgb;  // 3 bytes a pixel
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint8_t>(rgb[i]) << 16 | static_cast<std::uint8_t>(rgb[i + 1]) << 8 |
           static_cast<std::uint8_t>(rgb[i + 2]);
  }
};

// The next header field; comments run from "#" to the end of their line.
bool Field(std::istream& in, std::string& field) {
  while (in >> std::ws && in.peek() == '#') {
    std::string comment;
    std::getline(in, comment);
  }
  return static_cast<bool>(in >> field);
}

bool ReadPpm(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, width, height, max;
  if (!Field(in, magic) || !Field(in, width) || !Field(in, height) || !Field(in, max) || magic != "P6" ||
      max != "255")
    return false;
  picture.width = std::atoi(width.c_str());
  picture.height = std::atoi(height.c_str());
  in.get();
  picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return picture.rgb.size() >= static_cast<std::size_t>(picture.width) * picture.height * 3;
}

}  // namespace

int main(int argc, char** argv) {
  Picture picture;
  if (argc < 3 || !ReadPpm(argv[1], picture) || picture.width < kDisplayWidth || picture.height < kDisplayHeight) {
    std::cerr << "usage: tasto-screen-read SHOT.ppm ROW... (a P6 picture of at least 720 x 400)\n";
    return 2;
  }
  const int scale = std::min(picture.width / kDisplayWidth, picture.height / kDisplayHeight);
  const int x0 = (picture.width - kDisplayWidth * scale) / 2;
  const int y0 = (picture.height - kDisplayHeight * scale) / 2;
  const pc::Font font;
  for (int arg = 2; arg < argc; ++arg) {
    const int row = std::atoi(argv[arg]);
    if (row < 1 || row > 25) return 2;
    std::string line;
    for (int column = 1; column <= 80; ++column) {
      const auto dot = [&](int x, int y) {
        return picture.At(x0 + ((column - 1) * kCellWidth + x) * scale, y0 + ((row - 1) * kCellHeight + y) * scale);
      };
      const std::uint32_t background = dot(8, 0);
      std::uint8_t rows[kCellHeight];
      for (int y = 0; y < kCellHeight; ++y) {
        rows[y] = 0;
        for (int x = 0; x < 8; ++x)
          if (dot(x, y) != background) rows[y] |= static_cast<std::uint8_t>(0x80 >> x);
      }
      // The first match from the blank up, so that printable characters win over their
      // look-alikes among the control codes.
      int found = -1;
      for (int i = 0; i < 256 && found < 0; ++i) {
        const int code = (i + 32) % 256;
        bool same = true;
        for (int y = 0; y < kCellHeight && same; ++y) same = font.GlyphOf(static_cast<std::uint8_t>(code)).rows[y] == rows[y];
        if (same) found = code;
      }
      bool polish = false;
      for (int i = 0; i < tasto::kPolishFontCount && found < 0; ++i) {
        const int code = tasto::kPolishFontFirst + i;
        bool same = true;
        for (int y = 0; y < kCellHeight && same; ++y) same = tasto::PolishFont()[static_cast<std::size_t>(i)].rows[y] == rows[y];
        if (same && std::u16string_view(u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ").find(text::MazoviaToUnicode(static_cast<unsigned char>(code))) !=
                        std::u16string_view::npos) {
          found = code;
          polish = true;
        }
      }
      if (found < 0)
        line += '?';
      else if (polish)
        pc::AppendUtf8Char(line, text::MazoviaToUnicode(static_cast<unsigned char>(found)));
      else
        pc::AppendUtf8Char(line, font.UnicodeOf(static_cast<std::uint8_t>(found)));
    }
    std::cout << line << "\n";
  }
  return 0;
}
