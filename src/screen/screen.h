// The screen helpers that every screen of the program uses: colours, cursor, output, the
// frame, the hint bar, the error beep, key reading and the conversion of Polish letters for
// the chosen way of showing them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/key_codes.h"
#include "run/settings.h"

namespace tasto {

// Colours and output at the cursor (teletype: wraps at column 80, scrolls at the bottom).
void SetColours(ColourPair pair);
void SetColours(ScreenElement element);  // the element's pair from Settings
void SetForeground(std::uint8_t colour);  // keeps the background
void SetBackground(std::uint8_t colour);  // keeps the foreground
void GoTo(int column, int row);
void Write(std::string_view bytes);
void WriteChar(std::uint8_t ch);
void WriteLine(std::string_view bytes);  // then a line break
void ClearScreen();
void InsertLine();
// After drawing, the cursor waits at column 1 of row 25.
void ParkCursor();

// Timing and sound.
void Delay(unsigned ms);
void Sound(unsigned hz);
void NoSound();

// Draws the frame: with full, the title row, body and hint bar; otherwise the body (rows
// 2..24) alone. Leaves the KolorTla attribute current.
void DrawFrame(bool full);
// A hint of at most 78 characters on row 25, columns 2..79, padded with spaces; written as
// passed (the caller converts Polish letters). Leaves KolorPodpowiedzi current.
void ShowHint(std::string_view hint);
// The short error beep (when DzwiekBledu is on).
void Beep();
// A key as ReadKeyCode gives it: a character key has ch = code = the character; an extended
// key has ch = 0 (pc::chr::kExtended) and its scan code.
struct KeyCode {
  std::uint8_t ch;
  std::uint8_t code;
};
// Waits for a key.
KeyCode ReadKeyCode();

// What the screen shows for a Mazovia code in the current Polish mode.
std::uint8_t ConvertChar(std::uint8_t code);
std::string ConvertText(std::string_view text);

// Video mode 3: the card's own font back, the screen cleared.
void RestoreTextMode();

// The frame's data, built once at start.
void PrepareFrame();
// The 35 characters the background staircase is built from.
std::string_view BackgroundText();

}  // namespace tasto
