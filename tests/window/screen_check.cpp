// tasto-screen-check DIR SCRIPT SHOT.xwd [REFERENCE.ppm]
// Plays a replay script on the scripted machine with DIR as the program's directory, draws
// the screen it leaves with the shared renderer, and compares that picture dot for dot with
// a window dump (xwd) of the real window that got the same keys, as pc::PictureScaler shows
// the picture in a window of the dump's size; any of the blink phases may be caught.
// Exit status: 0 same picture, 1 different, 2 unusable input. REFERENCE.ppm, if given,
// receives the rendering (cursor on).
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay_script.h"
#include "pc/render.h"
#include "pc/scripted/scripted_machine.h"
#include "shell/program.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Image {
  int width = 0, height = 0;
  std::vector<pc::Rgb> pixels;
};

std::uint32_t BigEndian32(const std::string& data, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
  return value;
}

int LowestBit(std::uint32_t mask) {
  int shift = 0;
  while (shift < 32 && !(mask >> shift & 1)) ++shift;
  return shift;
}

// A true-colour X window dump: the header's fields are big-endian 32-bit words; the pixels
// are bits_per_pixel wide in the image's own byte order, their colours given by the masks.
std::optional<Image> ParseXwd(const std::string& data, std::string& error) {
  enum Field { kHeaderSize, kVersion, kFormat, kDepth, kWidth, kHeight, kXOffset, kByteOrder,
               kBitmapUnit, kBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass,
               kRedMask, kGreenMask, kBlueMask, kBitsPerRgb, kColormapEntries, kColours,
               kFieldCount };
  if (data.size() < kFieldCount * 4) return error = "too short for a window dump", std::nullopt;
  std::array<std::uint32_t, kFieldCount> field{};
  for (int i = 0; i < kFieldCount; ++i) field[i] = BigEndian32(data, i * 4);
  if (field[kVersion] != 7 || field[kFormat] != 2) return error = "not a ZPixmap dump", std::nullopt;
  const std::uint32_t bytes_per_pixel = field[kBitsPerPixel] / 8;
  if (field[kBitsPerPixel] % 8 != 0 || bytes_per_pixel < 3 || bytes_per_pixel > 4)
    return error = "not a true-colour dump", std::nullopt;
  const std::size_t pixels_at = field[kHeaderSize] + std::size_t{12} * field[kColours];
  Image image;
  image.width = static_cast<int>(field[kWidth]);
  image.height = static_cast<int>(field[kHeight]);
  if (data.size() < pixels_at + std::size_t{field[kBytesPerLine]} * field[kHeight] ||
      field[kBytesPerLine] < bytes_per_pixel * field[kWidth])
    return error = "the dump is cut short", std::nullopt;
  const bool msb_first = field[kByteOrder] == 1;
  const std::uint32_t masks[3] = {field[kRedMask], field[kGreenMask], field[kBlueMask]};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::size_t line = pixels_at + static_cast<std::size_t>(y) * field[kBytesPerLine];
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t value = 0;
      for (std::uint32_t b = 0; b < bytes_per_pixel; ++b) {
        const std::uint32_t byte = static_cast<std::uint8_t>(data[line + x * bytes_per_pixel + b]);
        value |= msb_first ? byte << (8 * (bytes_per_pixel - 1 - b)) : byte << (8 * b);
      }
      std::uint8_t c[3];
      for (int k = 0; k < 3; ++k) {
        const int shift = LowestBit(masks[k]);
        const std::uint32_t max = masks[k] >> shift;
        c[k] = static_cast<std::uint8_t>(max ? ((value & masks[k]) >> shift) * 255 / max : 0);
      }
      image.pixels.push_back({c[0], c[1], c[2]});
    }
  }
  return image;
}

struct Mismatch {
  long pixels = 0;
  int first_x = -1, first_y = -1;
};

// Compares the dump with a rendering (colour numbers) as the shared scaler shows it in an
// area of the dump's size: the picture centred, as large as fits, the margins black.
Mismatch Compare(const Image& shot, const std::vector<std::uint8_t>& dots, pc::PixelRect& picture) {
  const pc::PictureScaler scaler(shot.width, shot.height, {16, 8, 0});
  picture = scaler.Picture();
  std::vector<std::uint32_t> area(static_cast<std::size_t>(shot.width) * shot.height);
  scaler.DrawArea(dots, area.data(), shot.width);
  Mismatch result;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t word = area[static_cast<std::size_t>(y) * shot.width + x];
      const pc::Rgb want{static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                         static_cast<std::uint8_t>(word)};
      if (shot.pixels[static_cast<std::size_t>(y) * shot.width + x] == want) continue;
      if (result.pixels++ == 0) result.first_x = x, result.first_y = y;
    }
  return result;
}

void WritePpm(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << pc::kDisplayWidth << " " << pc::kDisplayHeight << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: tasto-screen-check DIR SCRIPT SHOT.xwd [REFERENCE.ppm]\n";
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  const std::optional<std::string> script = ReadFile(argv[2]);
  const std::optional<std::string> dump = ReadFile(argv[3]);
  if (!script || !dump) {
    std::cerr << "cannot read " << (script ? argv[3] : argv[2]) << "\n";
    return 2;
  }
  std::string error;
  const std::optional<Image> shot = ParseXwd(*dump, error);
  if (!shot) {
    std::cerr << argv[3] << ": " << error << "\n";
    return 2;
  }
  if (shot->width < pc::kDisplayWidth || shot->height < pc::kDisplayHeight) {
    std::cerr << argv[3] << ": " << shot->width << "x" << shot->height << " is smaller than the display\n";
    return 2;
  }

  pc::ScriptedMachine::Options options;
  options.program_path = dir + "tastopisarz";
  pc::ScriptedMachine machine(options);
  std::ostringstream ignored;
  if (const std::optional<tasto::app::ScriptError> bad = tasto::app::LoadScript(machine, *script, ignored)) {
    std::cerr << argv[2] << ":" << bad->line << ": " << bad->message << "\n";
    return 2;
  }
  try {
    tasto::RunProgram(machine, std::nullopt);
  } catch (const pc::ScriptExhausted&) {
  }
  if (argc == 5) WritePpm(argv[4], pc::RenderRgb(machine.Screen(), machine.CharacterGenerator(), {}));

  Mismatch best;
  best.pixels = -1;
  pc::PixelRect picture{};
  for (const bool cursor_on : {true, false})
    for (const bool characters_on : {true, false}) {
      std::vector<std::uint8_t> dots(pc::kDisplayDots);
      pc::RenderScreen(machine.Screen(), machine.CharacterGenerator(), {cursor_on, characters_on}, dots);
      const Mismatch mismatch = Compare(*shot, dots, picture);
      if (mismatch.pixels == 0) {
        std::cout << "same picture at " << picture.width << " x " << picture.height << "\n";
        return 0;
      }
      if (best.pixels < 0 || mismatch.pixels < best.pixels) best = mismatch;
    }
  std::cout << "different: " << best.pixels << " pixels with the picture at " << picture.width << " x "
            << picture.height << ", the first at (" << best.first_x << ", " << best.first_y
            << "), in character cell column "
            << (best.first_x - picture.x) * pc::kDisplayWidth / picture.width / pc::kCellWidth + 1 << " row "
            << (best.first_y - picture.y) * pc::kDisplayHeight / picture.height / pc::kCellHeight + 1
            << "\nexpected screen:\n"
            << machine.ScreenText();
  return 1;
}
