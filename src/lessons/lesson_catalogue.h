// The 35 lessons of the course: what each one shows on its page, where its text comes from,
// how many characters a run has and how the text is typed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lessons/exercise_mode.h"
#include "run/settings.h"

namespace tasto {

inline constexpr int kLessonCount = 35;

// Where the text of a run comes from.
enum class LessonText : std::uint8_t {
  kDrill,          // RandomDrill of drillCharacters, characterCount long
  kTwoLineDrill,   // two drawn lines of 19 characters, each closed by Enter
  kMaterialLines,  // three random lines of materialFile
  kParagraph,      // a random paragraph of TAST.L35
};

struct LessonDefinition {
  // Mazovia texts. The explanation is laid out in advance for the screen: the three texts are
  // written one after another from column 4 of row 16 and wrap at column 80, so together they
  // are screen lines of 77, then 80 characters; each text holds at most 255 characters.
  std::string_view topic;
  std::array<std::string_view, 3> explanation;
  // Enter (13) and Backspace (8) are ordinary members; a character that stands here k times
  // is drawn about k times as often. Empty where the text comes from a file.
  std::string drillCharacters;
  // The characters of one run; 0 where the text decides (lessons 32-35).
  std::uint16_t characterCount;
  ExerciseMode mode;
  LessonText text;
  std::string_view materialFile;  // lessons 32-34
};

// Lesson number 1..35.
const LessonDefinition& Lesson(int number);

// The drill set of a lesson under the given way of showing Polish letters: lesson 31 draws
// from a set with the Polish letters unless they are shown as plain letters.
std::string_view DrillCharactersFor(int number, PolishMode mode);

}  // namespace tasto
