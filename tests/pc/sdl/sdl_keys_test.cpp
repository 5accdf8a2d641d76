/*
 * Checks the table from SDL scancodes to the bytes a PC keyboard sends, for press and release
 * alike. Bytes turns the buffer and count filled by ScanBytesOf into a vector, so a key that sends
 * nothing compares equal to an empty list.
 */
#include "pc/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Bytes(SDL_Scancode scancode, bool release) {
  // Two bytes are enough for the longest sequence expected here, a 0xE0 prefix and a code; only
  // the first count of them are meaningful.
  std::uint8_t out[2];
  const int count = pc::ScanBytesOf(scancode, release, out);
  return std::vector<int>(out, out + count);
}

TEST(SdlKeys, PhysicalKeysSendTheirSetOneBytes) {
  struct Case {
    SDL_Scancode scancode;
    std::vector<int> press, release;
  };
  // In each pair the release repeats the press with 0x80 added to the last byte, and a 0xE0 prefix
  // stays as it is. The prefix is all that separates Up (0xE0, 0x48) from keypad 8 (0x48).
  const Case cases[] = {
      {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},         {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
      {SDL_SCANCODE_LALT, {0x38}, {0xB8}},           {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},          {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},              {SDL_SCANCODE_SEMICOLON, {0x27}, {0xA7}},
      {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},          {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}}, {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},           {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      // F11 belongs to the window (full screen); keys the PC keyboard lacks send nothing.
      {SDL_SCANCODE_F11, {}, {}},                    {SDL_SCANCODE_APPLICATION, {}, {}},
      {SDL_SCANCODE_LGUI, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SDL scancode " << int(c.scancode));
    EXPECT_EQ(Bytes(c.scancode, false), c.press);
    EXPECT_EQ(Bytes(c.scancode, true), c.release);
  }
}

}  // namespace
