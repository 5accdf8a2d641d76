// tasto-make-icons OUTDIR: the program's icon, drawn as the program draws its screens: a key
// cap of the keyboard picture's box lines holding the T of the program's TAST banner (block
// characters), in text cells of the VGA ROM font through the shared renderer; outside the
// key's lines the icon is transparent. Writes the icon theme's tree below OUTDIR:
// SIZExSIZE/apps/tastopisarz.png for each size, and scalable/apps/tastopisarz.svg (the same
// dots as squares).
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <zlib.h>

#include "pc/font.h"
#include "pc/render.h"
#include "pc/text_screen.h"

namespace {

constexpr int kCellWidth = 9, kCellHeight = 16;
// The key: 7 cells by 4 (63 by 64 dots), on a square of 64 dots.
constexpr int kColumns = 7, kRows = 4;
constexpr int kSide = 64;
constexpr int kLeftPad = (kSide - kColumns * kCellWidth) / 2;

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// The key cap on the screen's top left, rendered, cut out and centred on the square.
std::vector<Rgba> DrawKey() {
  pc::TextScreen screen;
  const std::uint8_t frame = 0x1F;   // bright white lines on blue
  const std::uint8_t letter = 0x1E;  // the letter in yellow
  // Code page 437: box lines C4 B3 DA BF C0 D9, blocks DB (full) and DF (upper half).
  const char* const rows[kRows] = {"\xDA\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3\xDF\xDF\xDB\xDF\xDF\xB3",
                                   "\xB3  \xDB  \xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xD9"};
  for (int row = 0; row < kRows; ++row) {
    screen.GoTo(1, row + 1);
    for (int column = 0; column < kColumns; ++column) {
      const bool line = column == 0 || column == kColumns - 1 || row == 0 || row == kRows - 1;
      screen.SetAttribute(line ? frame : letter);
      screen.Put(static_cast<std::uint8_t>(rows[row][column]));
    }
  }
  screen.GoTo(80, 25);
  const pc::Font font;
  pc::BlinkPhase phase;
  phase.cursor_on = false;
  const std::vector<std::uint8_t> rgb = pc::RenderRgb(screen, font, phase);
  const int width = pc::kDisplayWidth;
  std::vector<Rgba> dots(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // The pad repeats the key's edge columns (its background).
      const int sx = std::clamp(x - kLeftPad, 0, kColumns * kCellWidth - 1);
      const std::size_t at = (static_cast<std::size_t>(y) * width + sx) * 3;
      dots[y * kSide + x] = {rgb[at], rgb[at + 1], rgb[at + 2], 255};
    }
  // Outside the lines (the bright white dots' bounding box) nothing is drawn.
  const pc::Rgb line_colour = pc::kTextColours[frame & 0x0F];
  const Rgba white{line_colour.r, line_colour.g, line_colour.b, 255};
  int left = kSide, right = -1, top = kSide, bottom = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (dots[y * kSide + x] == white) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) throw std::runtime_error("the key's lines were not drawn");
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (x < left || x > right || y < top || y > bottom) dots[y * kSide + x] = {0, 0, 0, 0};
  return dots;
}

// The square of kSide dots at size x size: each pixel the mean of the dots it covers, the
// colours weighted by their opacity.
std::vector<Rgba> Resample(const std::vector<Rgba>& dots, int size) {
  std::vector<Rgba> out(static_cast<std::size_t>(size) * size);
  const double scale = static_cast<double>(kSide) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::array<double, 4> sum{};
      double weight = 0;
      const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
      for (int sy = static_cast<int>(y0); sy < kSide && sy < y1; ++sy)
        for (int sx = static_cast<int>(x0); sx < kSide && sx < x1; ++sx) {
          const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                           (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
          const Rgba& d = dots[sy * kSide + sx];
          const double wa = w * d.a;
          sum[0] += wa * d.r, sum[1] += wa * d.g, sum[2] += wa * d.b, sum[3] += wa;
          weight += w;
        }
      auto colour = [&](int i) {
        return sum[3] > 0 ? static_cast<std::uint8_t>(sum[i] / sum[3] + 0.5) : std::uint8_t{0};
      };
      out[static_cast<std::size_t>(y) * size + x] = {colour(0), colour(1), colour(2),
                                                     static_cast<std::uint8_t>(sum[3] / weight + 0.5)};
    }
  return out;
}

void PutBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBig32(png, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::string Png(const std::vector<Rgba>& pixels, int size) {
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[static_cast<std::size_t>(y) * size + x];
      raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("compression failed");
  packed.resize(packed_size);
  std::string header;
  PutBig32(header, static_cast<std::uint32_t>(size));
  PutBig32(header, static_cast<std::uint32_t>(size));
  header += {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

std::string Hex(const Rgba& p) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", p.r, p.g, p.b);
  return text;
}

// The dots as squares: the key's colour one rectangle, then each run of another colour on a
// row (transparent dots are left out).
std::string Svg(const std::vector<Rgba>& dots) {
  const Rgba background = dots[(kSide / 2) * kSide + kLeftPad + 2 * kCellWidth];
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "width=\"" + std::to_string(kSide) + "\" height=\"" + std::to_string(kSide) +
                    "\" viewBox=\"0 0 " + std::to_string(kSide) + " " + std::to_string(kSide) +
                    "\" shape-rendering=\"crispEdges\">\n";
  int left = kSide, right = 0, top = kSide, bottom = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (dots[y * kSide + x].a != 0) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  svg += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
         std::to_string(right - left) + "\" height=\"" + std::to_string(bottom - top) + "\" fill=\"" +
         Hex(background) + "\"/>\n";
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide;) {
      const Rgba colour = dots[y * kSide + x];
      int end = x + 1;
      while (end < kSide && dots[y * kSide + end] == colour) ++end;
      if (colour.a != 0 && !(colour == background))
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + Hex(colour) + "\"/>\n";
      x = end;
    }
  return svg + "</svg>\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tasto-make-icons OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    const std::vector<Rgba> key = DrawKey();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      WriteFile(out / name / "apps" / "tastopisarz.png", Png(Resample(key, size), size));
    }
    WriteFile(out / "scalable" / "apps" / "tastopisarz.svg", Svg(key));
  } catch (const std::exception& error) {
    std::cerr << "tasto-make-icons: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
