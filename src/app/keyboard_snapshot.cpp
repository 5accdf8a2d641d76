/*
 * Draws the keyboard on a scripted machine and turns the screen into a KeyboardPicture: its text
 * rows, and a rectangle for each key that draws something. The whole picture is drawn and read
 * first, because measuring a key clears the screen.
 */
#include "app/keyboard_snapshot.h"

#include <algorithm>
#include <sstream>

#include "keyboard/char_key_table.h"
#include "keyboard/key_picture.h"
#include "pc/scripted/scripted_machine.h"
#include "run/run_state.h"

namespace tasto::app {
namespace {

constexpr int kTopRow = 2, kBottomRow = 12;
constexpr std::uint8_t kSentinel = 0x70;  // no pair of the picture uses it

}  // namespace

history::KeyboardPicture SnapshotKeyboard() {
  history::KeyboardPicture picture;
  pc::ScriptedMachine machine;
  RunScope run(machine);
  pc::TextScreen& screen = machine.Screen();
  screen.Clear();
  DrawKeyboard();
  std::istringstream rows(machine.ScreenText());
  std::string line;
  for (int row = 1; std::getline(rows, line); ++row)
    if (row >= kTopRow && row <= kBottomRow) picture.rows.push_back(line);
  // Each key alone on a screen of sentinel blanks: the cells it writes are its rectangle.
  const auto find = [&](std::uint8_t code, bool modifier) {
    screen.SetAttribute(kSentinel);
    screen.Clear();
    if (!(modifier ? DrawNormalModifierKey(code) : DrawNormalKey(ReleaseCodeOf(code)))) return;
    // These starting bounds lie outside the screen: the first cell found replaces all four, and a
    // key that wrote none keeps bottom at -1 and is left out below.
    history::KeyboardPicture::Key key{code, 81, 0, 99, -1};
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (screen.At(column, row).attr == kSentinel) continue;
        key.first = std::min(key.first, column);
        key.last = std::max(key.last, column);
        // Rows count from 0 at the picture's top, so screen row 5 becomes 3, while columns keep
        // the screen's count from 1.
        key.top = std::min(key.top, row - kTopRow);
        key.bottom = std::max(key.bottom, row - kTopRow);
      }
    }
    if (key.bottom >= 0) picture.keys.push_back(key);
  };
  for (int code = 1; code < 128; ++code) find(static_cast<std::uint8_t>(code), false);
  for (const std::uint8_t code : {kLeftShift, kRightShift, kLeftAlt, kRightAlt}) find(code, true);
  return picture;
}

}  // namespace tasto::app
