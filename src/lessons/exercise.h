// The typing run at the heart of every lesson: the text is shown (or only its keys are lit)
// according to the mode, every key press is taken from the keyboard hook and judged by its
// physical key and by the side of each Shift and Alt held with it, and errors are counted.
// The run never reads characters from the BIOS buffer: "A" is right only with the right
// Shift, "ó" only with the left Alt, as the character-to-key table prescribes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "keyboard/char_key_table.h"
#include "lessons/exercise_mode.h"
#include "lessons/lesson_record.h"
#include "run/settings.h"

namespace tasto {

// What the run knows about one position of the text, from the character-to-key table.
struct PositionKey {
  std::uint8_t keyCode = 0;   // scan code: 28 Enter, 14 Backspace, 57 Space
  ModifierList modifierKeys;  // empty for a character typed without modifiers
  std::uint8_t legend = 1;    // the face the key shows when lit
};

// Written when a position is typed in mode TextWithoutHints.
struct PositionMark {
  bool correct = false;  // typed right the last time it was typed
  std::uint8_t column = 0, row = 0;  // where its arrow stood
};

inline constexpr std::size_t kMaxExerciseText = 250;

// The state of one call of RunExercise, shared with the long-text run.
struct ExerciseRun {
  std::string text;  // as shown: converted for the Polish-letter mode
  std::array<PositionKey, kMaxExerciseText + 1> keys{};    // [1..length]
  std::array<PositionMark, kMaxExerciseText + 1> marks{};  // [1..length]
  int length = 0;
  int position = 1;
  std::uint8_t lastKey = 0;  // the key code WaitLessonKey returned last; 0 at the start
  std::uint8_t pressesTaken = 0;  // of the hook's FreshPresses, those taken (or made before the run)
  int arrowColumn = 1, arrowRow = 18;
  ModifierFlags required;  // for the current position
  ModifierFlags pressed;   // held with the last key
  std::uint16_t errors = 0;
  bool aborted = false;
  // The presses taken and judged (Esc is none), and the machine's clock (NowMs) when the
  // last key taken was made and when the press recorded before it was (at the start: when
  // the run began).
  std::vector<PressRecord> presses;
  std::uint64_t pressMs = 0;
  std::uint64_t recordedMs = 0;
};

// Types text in mode; returns when the last position has been typed or on Esc, with no key
// of the picture left lit. Enter is character 13, Backspace 8. For LongText the text is one
// character whose code is the number of the paragraph of TAST.L35 to type. A character with
// no key in the table cannot be typed and is left out of the text; at most 250 characters
// are taken. Keys typed while the last key was handled are dropped: none reaches what
// follows the run. When presses is given, every press taken and judged is appended to it.
void RunExercise(std::string_view text, ExerciseMode mode, std::uint16_t& errors, bool& aborted,
                 std::vector<PressRecord>* presses = nullptr);

// Waits for the next key press on the hook's ModifierState and returns its scan code
// (1..128) in key and the Shift and Alt sides held as it was taken. On entry key holds the
// code the previous call returned: while that key is still down (its make code repeating),
// it is taken again only after 150 polling rounds of 2 ms, about every 300 ms, or as soon
// as a fresh press comes. Shift and
// Alt alone never come back as a key, and the BIOS buffer is emptied on the way.
// pressesTaken counts the hook's fresh presses the run has taken (as the run began: all
// made before it). While fresh presses wait that are not the key down now (they came and
// went while the run was busy, as in the 150 ms after a wrong key, or more keys came after
// them), the oldest is taken with the sides it was made with: every press is taken once,
// in order, as far as the hook's queue reaches. On return pressesTaken is brought up to
// date, and madeAtMs (when given) holds the machine's clock (NowMs) when the key was
// pressed: the fresh press's moment, or the moment a held key's repeat was taken.
void WaitLessonKey(std::uint8_t& key, bool& leftShift, bool& rightShift, bool& leftAlt, bool& rightAlt,
                   std::uint8_t& pressesTaken, std::uint64_t* madeAtMs = nullptr);

// The lesson sounds; each starts a tone (when its switch is on) that the caller stops.
void ClickSound();  // 2000 Hz, DzwiekNaukaStuk
void ErrorSound();  // 1000 Hz, DzwiekNaukaBlad

// How a press is taken: the key and its modifier sides against the position's.
enum class PressKind { kRight, kEsc, kBackspace, kWrong };
PressKind JudgePress(ExerciseMode mode, std::uint8_t key, const ModifierFlags& pressed,
                     std::uint8_t expectedKey, const ModifierFlags& required);

// The pieces the runs of every mode share. The arrow marks the position to type at
// run.arrowColumn, run.arrowRow.
void DrawArrow(const ExerciseRun& run, ScreenElement colours);
void EraseArrow(const ExerciseRun& run);
// Parks the cursor and takes the next press into run.lastKey, run.pressed and run.pressMs.
void WaitForPress(ExerciseRun& run);
// Appends the last press taken to run.presses as judged at a position (1-based) wanting
// requiredKey with the sides required; Esc is not recorded.
void RecordPress(ExerciseRun& run, int position, std::uint8_t requiredKey, const ModifierFlags& required,
                 PressKind kind);
// Ends a right press or a step back: the click sounds for a moment and stops.
void EndClick();

// The positions of a text typed in a mode whose wrong key passes on and whose Backspace goes
// back (TextWithoutHints, LongText); the modes differ only in where the positions stand.
class TypedPositions {
 public:
  virtual bool Done() const = 0;     // past the last position
  virtual bool AtFirst() const = 0;  // at the first position (no way back)
  virtual int Position() const = 0;  // the current position, 1-based, counted through the text
  virtual std::uint8_t ExpectedKey() const = 0;  // the key of the current position
  // Keeps whether the current position was typed right.
  virtual void Mark(bool right) = 0;
  // On to the next position: the arrow's place and run.required follow.
  virtual void MoveOn() = 0;
  // Back to the previous position with its arrow drawn and run.required taken; returns
  // whether that position had been typed right.
  virtual bool StepBack() = 0;

 protected:
  ~TypedPositions() = default;
};

// Types the positions until past the last or Esc: a right key moves on, a wrong one marks the
// position with the error arrow and moves on too, Backspace goes back (a beep at the first
// position) and takes the error there back.
void TypeWithBackspace(ExerciseRun& run, ExerciseMode mode, TypedPositions& positions);

// The run of a paragraph of TAST.L35 (mode LongText) with the state of run.
void RunLongText(ExerciseRun& run, std::uint8_t paragraph);

}  // namespace tasto
