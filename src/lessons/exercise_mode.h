// How a text is typed: what the screen shows and what a wrong key does.
#pragma once

#include <cstdint>

namespace tasto {

enum class ExerciseMode : std::uint8_t {
  KeyboardOnly = 1,      // lessons 1-21: no text, the key to press lit with face 1
  TextWithHints = 2,     // lessons 22-30: the text on row 17, the key lit with its own face
  TextWithoutHints = 3,  // lessons 31-34: up to three lines, nothing lit; errors pass on
  LongText = 4,          // lesson 35: a paragraph of TAST.L35, no keyboard picture
};

}  // namespace tasto
