// tasto-make-icons OUTDIR: the program's icon, drawn as the program draws its screens: a key
// cap of the keyboard picture's box lines holding the T of the program's TAST banner (block
// characters), in text cells of the VGA ROM font through the shared renderer; outside the
// key's lines the icon is transparent. Writes the icon theme's tree below OUTDIR:
// SIZExSIZE/apps/tastopisarz.png for each size, and scalable/apps/tastopisarz.svg (the same
// dots as squares). tasto-make-icons OUTDIR SIZE... writes the PNGs of the sizes given alone.
// The PNGs are compressed here, without a library (the browser edition's build has none).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/font.h"
#include "pc/render.h"
#include "pc/text_screen.h"

namespace {

constexpr int kCellWidth = 9;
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

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t Adler32(std::string_view data) {
  std::uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Deflate's bits, least significant first; Huffman codes go most significant bit first.
class Bits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
  }
  std::string Finish() {
    if (used_ != 0) out_.push_back(static_cast<char>(byte_));
    return out_;
  }

 private:
  void PutBit(std::uint32_t bit) {
    byte_ |= bit << used_;
    if (++used_ == 8) {
      out_.push_back(static_cast<char>(byte_));
      byte_ = 0, used_ = 0;
    }
  }
  std::string out_;
  std::uint32_t byte_ = 0;
  int used_ = 0;
};

// A symbol of deflate's fixed literal/length code.
void PutSymbol(Bits& bits, int symbol) {
  if (symbol < 144)
    bits.PutCode(0x30 + symbol, 8);
  else if (symbol < 256)
    bits.PutCode(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    bits.PutCode(symbol - 256, 7);
  else
    bits.PutCode(0xC0 + symbol - 280, 8);
}

// A zlib stream of data in one block of deflate's fixed codes, each byte a literal or part of
// a copy of the bytes one pixel back or one row back (what a picture of large dots repeats).
std::string Deflate(std::string_view data, std::size_t pixel, std::size_t row) {
  static constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                          33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  if (row > 32768) throw std::runtime_error("rows too long to compress");
  Bits bits;
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  for (std::size_t at = 0; at < data.size();) {
    std::size_t best_length = 0, best_distance = 0;
    for (const std::size_t distance : {pixel, row}) {
      if (distance == 0 || distance > at) continue;
      std::size_t length = 0;
      while (length < 258 && at + length < data.size() && data[at + length] == data[at + length - distance])
        ++length;
      if (length > best_length) best_length = length, best_distance = distance;
    }
    if (best_length < 3) {
      PutSymbol(bits, static_cast<std::uint8_t>(data[at++]));
      continue;
    }
    int code = 28;
    while (kLengthBase[code] > static_cast<int>(best_length)) --code;
    PutSymbol(bits, 257 + code);
    bits.Put(static_cast<std::uint32_t>(best_length - kLengthBase[code]), kLengthExtra[code]);
    int d = 29;
    while (kDistanceBase[d] > static_cast<int>(best_distance)) --d;
    bits.PutCode(static_cast<std::uint32_t>(d), 5);
    bits.Put(static_cast<std::uint32_t>(best_distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
    at += best_length;
  }
  PutSymbol(bits, 256);
  std::string stream = "\x78\x01";
  stream += bits.Finish();
  PutBig32(stream, Adler32(data));
  return stream;
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBig32(png, Crc32(body));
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
  const std::string packed = Deflate(raw, 4, 1 + static_cast<std::size_t>(size) * 4);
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
  if (argc < 2) {
    std::cerr << "usage: tasto-make-icons OUTDIR [SIZE...]\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    const std::vector<Rgba> key = DrawKey();
    std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    if (argc > 2) {
      sizes.clear();
      for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 4096) throw std::runtime_error(std::string("not a size: ") + argv[i]);
        sizes.push_back(size);
      }
    }
    for (const int size : sizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      WriteFile(out / name / "apps" / "tastopisarz.png", Png(Resample(key, size), size));
    }
    if (argc == 2) WriteFile(out / "scalable" / "apps" / "tastopisarz.svg", Svg(key));
  } catch (const std::exception& error) {
    std::cerr << "tasto-make-icons: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
