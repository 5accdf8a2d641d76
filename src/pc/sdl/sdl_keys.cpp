/*
 * Turns SDL's physical key positions into PC keys through an array indexed by scancode. The array
 * is filled on the first lookup by joining the name pairs here with the key table of
 * pc/scan_codes.cpp, and is only read afterwards. ScanBytesOf looks a key up with PcKeyOf and
 * leaves the encoding to the overload that takes a KeyName. A new key therefore needs its row in
 * pc/scan_codes.cpp as well as the pair here.
 */
#include "pc/sdl/sdl_keys.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace pc {
namespace {

// Pairs a scancode with a name rather than a make code, so that the codes are written down in one
// place only. Two scancodes may share a name: SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH
// both end up as 2Bh.
struct SdlKey {
  SDL_Scancode scancode;
  std::string_view name;  // in pc/scan_codes.h
};

// F11 is missing on purpose: the window keeps it for switching full screen.
constexpr SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Esc"},         {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},                {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},                {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},                {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},                {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},                {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},           {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},            {SDL_SCANCODE_Q, "q"},
    {SDL_SCANCODE_W, "w"},                {SDL_SCANCODE_E, "e"},
    {SDL_SCANCODE_R, "r"},                {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_Y, "y"},                {SDL_SCANCODE_U, "u"},
    {SDL_SCANCODE_I, "i"},                {SDL_SCANCODE_O, "o"},
    {SDL_SCANCODE_P, "p"},                {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},     {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_LCTRL, "LCtrl"},        {SDL_SCANCODE_A, "a"},
    {SDL_SCANCODE_S, "s"},                {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_F, "f"},                {SDL_SCANCODE_G, "g"},
    {SDL_SCANCODE_H, "h"},                {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"},                {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_SEMICOLON, ";"},        {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},            {SDL_SCANCODE_LSHIFT, "LShift"},
    {SDL_SCANCODE_BACKSLASH, "\\"},       {SDL_SCANCODE_NONUSHASH, "\\"},
    {SDL_SCANCODE_Z, "z"},                {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_C, "c"},                {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_B, "b"},                {SDL_SCANCODE_N, "n"},
    {SDL_SCANCODE_M, "m"},                {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},           {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_RSHIFT, "RShift"},      {SDL_SCANCODE_KP_MULTIPLY, "KpMultiply"},
    {SDL_SCANCODE_LALT, "LAlt"},          {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},  {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},              {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},              {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},              {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},              {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},            {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_KP_MINUS, "KpMinus"},   {SDL_SCANCODE_KP_PLUS, "KpPlus"},
    {SDL_SCANCODE_KP_7, "Kp7"},           {SDL_SCANCODE_KP_8, "Kp8"},
    {SDL_SCANCODE_KP_9, "Kp9"},           {SDL_SCANCODE_KP_4, "Kp4"},
    {SDL_SCANCODE_KP_5, "Kp5"},           {SDL_SCANCODE_KP_6, "Kp6"},
    {SDL_SCANCODE_KP_1, "Kp1"},           {SDL_SCANCODE_KP_2, "Kp2"},
    {SDL_SCANCODE_KP_3, "Kp3"},           {SDL_SCANCODE_KP_0, "Kp0"},
    {SDL_SCANCODE_KP_PERIOD, "KpPeriod"}, {SDL_SCANCODE_RCTRL, "RCtrl"},
    {SDL_SCANCODE_RALT, "RAlt"},          {SDL_SCANCODE_KP_ENTER, "KpEnter"},
    {SDL_SCANCODE_KP_DIVIDE, "KpDivide"}, {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_UP, "Up"},              {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_LEFT, "Left"},          {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_END, "End"},            {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},      {SDL_SCANCODE_INSERT, "Ins"},
    {SDL_SCANCODE_DELETE, "Del"},
};

// Looked up once: the key table by SDL scancode.
std::array<std::optional<KeyName>, SDL_NUM_SCANCODES> BuildTable() {
  // Starts with every entry empty, so a scancode without a pair, such as that of F11, stays "no PC
  // key".
  std::array<std::optional<KeyName>, SDL_NUM_SCANCODES> table{};
  for (const SdlKey& key : kSdlKeys) {
    table[key.scancode] = FindKey(key.name);
    // Stops the program instead of leaving a key that silently does nothing. The outcome depends
    // on the two constant tables alone, so a wrong name shows at the first lookup of any run,
    // whichever key is pressed.
    if (!table[key.scancode]) std::abort();  // a name missing from pc/scan_codes.cpp
  }
  return table;
}

}  // namespace

std::optional<KeyName> PcKeyOf(SDL_Scancode scancode) {
  // Built on the first call, whatever scancode it asks for; the language runs this initialisation
  // once even when threads arrive together.
  static const std::array<std::optional<KeyName>, SDL_NUM_SCANCODES> table = BuildTable();
  // The enum can carry numbers outside the array, and SDL_NUM_SCANCODES itself is already one past
  // its end.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  return table[scancode];
}

int ScanBytesOf(SDL_Scancode scancode, bool release, std::uint8_t (&out)[2]) {
  const std::optional<KeyName> key = PcKeyOf(scancode);
  // Up is 48h and extended, so its press gives E0 48 and its release E0 C8 (48h + 80h), 2 bytes
  // each. The release of q gives the single byte 90h. For F11 the result is 0 and out is left as
  // it was.
  return key ? ScanBytesOf(*key, release, out) : 0;
}

}  // namespace pc
