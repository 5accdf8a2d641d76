#include "lessons/exercise.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "input/keyboard_hook.h"
#include "keyboard/key_highlight.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace tasto {

namespace {

constexpr std::uint8_t kArrowGlyph = 24;      // marks the position to type
constexpr std::uint8_t kBackspaceGlyph = 27;  // a left arrow
constexpr std::uint8_t kEnterGlyph = 17;      // a left-pointing triangle

constexpr std::uint8_t kWrongKeyState = 11;   // lit as wrongly pressed, face 1
constexpr unsigned kWrongKeyMs = 150;

void WriteAt(int column, int row, std::uint8_t ch) {
  GoTo(column, row);
  WriteChar(ch);
}

PressKind Judge(const ExerciseRun& run, ExerciseMode mode) {
  const PositionKey& key = run.keys[static_cast<std::size_t>(run.position)];
  return JudgePress(mode, run.lastKey, run.pressed, key.keyCode, run.required);
}

const PositionKey& Current(const ExerciseRun& run) { return run.keys[static_cast<std::size_t>(run.position)]; }

void TakeRequired(ExerciseRun& run) {
  if (run.position <= run.length) run.required = RequiredModifiers(Current(run).modifierKeys);
}

void Light(const PositionKey& key, std::uint8_t state) { ShowKey(key.modifierKeys, key.keyCode, state); }
void PutOut(const PositionKey& key) { ShowKey(key.modifierKeys, ReleaseCodeOf(key.keyCode), 0); }

// The pressed key with the modifier keys held, lit as wrong for a moment and put out again.
void FlashWrongKey(const ExerciseRun& run) {
  const ModifierList held = ModifierKeysOf(run.pressed);
  ShowKey(held, run.lastKey, kWrongKeyState);
  Delay(kWrongKeyMs);
  ShowKey(held, ReleaseCodeOf(run.lastKey), 0);
}

// Modes KeyboardOnly and TextWithHints: a wrong key leaves the position where it is.
void RunOnKeyboard(ExerciseRun& run, ExerciseMode mode) {
  const bool with_text = mode == ExerciseMode::TextWithHints;
  auto light_current = [&] { Light(Current(run), with_text ? Current(run).legend : 1); };
  if (with_text) {
    SetColours(ScreenElement::KolorTekstuDoPrzepisywaniaPodczasNauki);
    GoTo(1, 17);
    for (char c : run.text) {
      const auto ch = static_cast<std::uint8_t>(c);
      WriteChar(ch == '\b' ? kBackspaceGlyph : ch == '\r' ? kEnterGlyph : ch);
      WriteChar(' ');
    }
  }
  light_current();
  TakeRequired(run);
  do {
    if (with_text) DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
    WaitForPress(run);
    const PressKind kind = Judge(run, mode);
    RecordPress(run, run.position, Current(run).keyCode, with_text ? run.required : ModifierFlags{}, kind);
    switch (kind) {
      case PressKind::kRight:
        ClickSound();
        PutOut(Current(run));
        ++run.position;
        if (with_text) {
          EraseArrow(run);
          run.arrowColumn += 2;
        }
        if (run.position <= run.length) {
          light_current();
          TakeRequired(run);
        }
        EndClick();
        break;
      case PressKind::kEsc:
        run.aborted = true;
        break;
      default:  // Backspace included: here it is an ordinary key
        ErrorSound();
        FlashWrongKey(run);
        light_current();
        ++run.errors;
        NoSound();
        break;
    }
  } while (run.position <= run.length && !run.aborted);
  if (run.aborted) PutOut(Current(run));
}

void MoveArrowOn(ExerciseRun& run) {
  if (Current(run).keyCode == pc::scan::kEnter) {
    run.arrowColumn = 1;
    run.arrowRow += 3;
  } else {
    ++run.arrowColumn;
  }
}

// Mode TextWithoutHints: the text's lines from row 17, the arrows on the row below each, an
// Enter moving them three rows down; every position keeps the place of its arrow for the way
// back.
class LinesWithoutHints final : public TypedPositions {
 public:
  explicit LinesWithoutHints(ExerciseRun& run) : run_(run) { TakeRequired(run_); }

  bool Done() const override { return run_.position > run_.length; }
  bool AtFirst() const override { return run_.position == 1; }
  int Position() const override { return run_.position; }
  std::uint8_t ExpectedKey() const override { return Current(run_).keyCode; }
  void Mark(bool right) override {
    run_.marks[static_cast<std::size_t>(run_.position)] = {right, static_cast<std::uint8_t>(run_.arrowColumn),
                                                           static_cast<std::uint8_t>(run_.arrowRow)};
  }
  void MoveOn() override {
    MoveArrowOn(run_);
    ++run_.position;
    TakeRequired(run_);
  }
  bool StepBack() override {
    --run_.position;
    if (Current(run_).keyCode == pc::scan::kEnter) {
      EraseArrow(run_);
      const PositionMark& back = run_.marks[static_cast<std::size_t>(run_.position)];
      run_.arrowColumn = back.column;
      run_.arrowRow = back.row;
      DrawArrow(run_, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
    } else {
      --run_.arrowColumn;
      DrawArrow(run_, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
      SetColours(ScreenElement::KolorTla);
      WriteAt(run_.arrowColumn + 1, run_.arrowRow, ' ');
    }
    TakeRequired(run_);
    return run_.marks[static_cast<std::size_t>(run_.position)].correct;
  }

 private:
  ExerciseRun& run_;
};

void RunWithoutHints(ExerciseRun& run) {
  GoTo(1, 17);
  SetColours(ScreenElement::KolorTekstuDoPrzepisywaniaPodczasNauki);
  pc::TextScreen& screen = TheMachine().Screen();
  for (char c : run.text) {
    if (c == '\r')
      GoTo(1, screen.Row() + 3);
    else
      WriteChar(static_cast<std::uint8_t>(c));
  }
  LinesWithoutHints positions(run);
  TypeWithBackspace(run, ExerciseMode::TextWithoutHints, positions);
}

}  // namespace

void DrawArrow(const ExerciseRun& run, ScreenElement colours) {
  SetColours(colours);
  WriteAt(run.arrowColumn, run.arrowRow, kArrowGlyph);
}

void EraseArrow(const ExerciseRun& run) {
  SetColours(ScreenElement::KolorTla);
  WriteAt(run.arrowColumn, run.arrowRow, ' ');
}

void WaitForPress(ExerciseRun& run) {
  ParkCursor();
  ModifierFlags& p = run.pressed;
  WaitLessonKey(run.lastKey, p.LeftShift, p.RightShift, p.LeftAlt, p.RightAlt, run.pressesTaken,
                &run.pressMs);
}

void RecordPress(ExerciseRun& run, int position, std::uint8_t requiredKey, const ModifierFlags& required,
                 PressKind kind) {
  if (kind == PressKind::kEsc) return;
  const PressOutcome outcome = kind == PressKind::kRight       ? PressOutcome::kRight
                               : kind == PressKind::kBackspace ? PressOutcome::kBackspace
                                                               : PressOutcome::kWrong;
  const std::uint64_t since = run.pressMs > run.recordedMs ? run.pressMs - run.recordedMs : 0;
  run.presses.push_back({position, requiredKey, required, run.lastKey, run.pressed,
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(since, UINT32_MAX)), outcome});
  run.recordedMs = std::max(run.recordedMs, run.pressMs);
}

void TypeWithBackspace(ExerciseRun& run, ExerciseMode mode, TypedPositions& positions) {
  do {
    DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
    WaitForPress(run);
    const PressKind kind = JudgePress(mode, run.lastKey, run.pressed, positions.ExpectedKey(), run.required);
    RecordPress(run, positions.Position(), positions.ExpectedKey(), run.required, kind);
    switch (kind) {
      case PressKind::kRight:
        ClickSound();
        positions.Mark(true);
        EraseArrow(run);
        positions.MoveOn();
        EndClick();
        break;
      case PressKind::kEsc:
        run.aborted = true;
        break;
      case PressKind::kBackspace:
        if (positions.AtFirst()) {
          Beep();
          break;
        }
        ClickSound();
        // An error taken back no longer counts.
        if (!positions.StepBack()) --run.errors;
        EndClick();
        break;
      case PressKind::kWrong:
        ErrorSound();
        positions.Mark(false);
        // This arrow stays as the mark of the wrong letter.
        DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere);
        positions.MoveOn();
        Delay(kWrongKeyMs);
        ++run.errors;
        NoSound();
        break;
    }
  } while (!positions.Done() && !run.aborted);
}

void EndClick() {
  Delay(1);
  NoSound();
}

void ClickSound() {
  if (TheRun().settings.DzwiekNaukaStuk) Sound(2000);
}

void ErrorSound() {
  if (TheRun().settings.DzwiekNaukaBlad) Sound(1000);
}

PressKind JudgePress(ExerciseMode mode, std::uint8_t key, const ModifierFlags& pressed, std::uint8_t expectedKey,
                     const ModifierFlags& required) {
  const bool right = key == expectedKey &&
                     (mode == ExerciseMode::KeyboardOnly ? pressed == ModifierFlags{} : pressed == required);
  if (right) return PressKind::kRight;
  if (key == pc::scan::kEsc) return PressKind::kEsc;
  const bool goes_back = mode == ExerciseMode::TextWithoutHints || mode == ExerciseMode::LongText;
  if (key == pc::scan::kBackspace && goes_back) return PressKind::kBackspace;
  return PressKind::kWrong;
}

void WaitLessonKey(std::uint8_t& key, bool& leftShift, bool& rightShift, bool& leftAlt, bool& rightAlt,
                   std::uint8_t& pressesTaken, std::uint64_t* madeAtMs) {
  constexpr int kRounds = 150;
  constexpr std::uint64_t kRoundMs = 2;
  pc::Machine& machine = TheMachine();
  const std::uint8_t previous = key;
  key = 0;
  const ModifierState& m = TheRun().modifierState;
  const auto waiting = [&] { return static_cast<std::uint8_t>(m.FreshPresses - pressesTaken); };
  // The rounds sleep: the wait ends at the end of the first round in which the last scan
  // code differs from the previous key or a fresh press waits, or after the 150th.
  const std::uint64_t start = machine.NowMs();
  const std::uint64_t last = start + kRounds * kRoundMs;
  const bool changed = machine.WaitUntil(last, [&] { return m.LastScanCode != previous || waiting() != 0; });
  if (changed) {
    const std::uint64_t elapsed = machine.NowMs() - start;
    const std::uint64_t round_end = start + std::max<std::uint64_t>(1, (elapsed + kRoundMs - 1) / kRoundMs) * kRoundMs;
    machine.WaitUntil(round_end, [] { return false; });
  }
  while (machine.KeyPressed()) machine.ReadKey();
  std::uint64_t made = 0;
  for (;;) {
    // Of more presses than the hook keeps, the oldest are gone.
    if (waiting() > kFreshPressSlots)
      pressesTaken = static_cast<std::uint8_t>(m.FreshPresses - kFreshPressSlots);
    const std::uint8_t count = waiting();
    const FreshPress& oldest = FreshPressNumber(m, pressesTaken);
    if (count >= 2 || (count == 1 && m.LastScanCode != oldest.code)) {
      // A press made since the previous key was taken that is not the key down now (it came
      // and went while the run was busy, or more keys came after it): take it as it was made.
      key = oldest.code;
      leftShift = oldest.leftShift != 0;
      rightShift = oldest.rightShift != 0;
      leftAlt = oldest.leftAlt != 0;
      rightAlt = oldest.rightAlt != 0;
      made = oldest.ms;
      ++pressesTaken;
      break;
    }
    if (m.LastScanCode >= 1 && m.LastScanCode <= pc::kReleaseBit) {
      // The key down now: the one fresh press waiting, or a held key's repeat.
      key = m.LastScanCode;
      leftShift = m.LeftShift != 0;
      rightShift = m.RightShift != 0;
      leftAlt = m.LeftAlt != 0;
      rightAlt = m.RightAlt != 0;
      made = count == 1 ? oldest.ms : machine.NowMs();
      pressesTaken = m.FreshPresses;
      break;
    }
    // A release counts as no key: wait for the next press.
    const std::uint8_t seen = m.FreshPresses;
    machine.WaitUntil(pc::kNoDeadline, [&] {
      return (m.LastScanCode >= 1 && m.LastScanCode <= pc::kReleaseBit) || m.FreshPresses != seen;
    });
  }
  if (madeAtMs) *madeAtMs = made;
  while (machine.KeyPressed()) machine.ReadKey();
}

void RunExercise(std::string_view text, ExerciseMode mode, std::uint16_t& errors, bool& aborted,
                 std::vector<PressRecord>* presses) {
  ExerciseRun run;
  run.recordedMs = TheMachine().NowMs();
  std::uint8_t paragraph = 0;
  if (mode == ExerciseMode::LongText) {
    paragraph = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
  } else {
    // The keys are those of the characters as passed in; only the shown text is converted.
    std::string typed;
    for (char c : text.substr(0, kMaxExerciseText)) {
      const std::optional<CharKeyEntry> entry =
          LookUpCharKey(static_cast<std::uint8_t>(c), TheRun().polishLetters);
      if (!entry) continue;
      typed += c;
      run.keys[typed.size()] = {entry->keyCode, entry->modifierKeys, entry->legend};
    }
    run.length = static_cast<int>(typed.size());
    run.text = ConvertText(typed);
  }
  // The key that started the lesson may still be down: its press is not the first press.
  const ModifierState& m = TheRun().modifierState;
  TheMachine().WaitUntil(pc::kNoDeadline, [&] { return m.LastScanCode > pc::kReleaseBit; });
  run.pressesTaken = m.FreshPresses;  // no press made before the run is one of its keys
  run.arrowColumn = 1;
  run.arrowRow = 18;
  switch (mode) {
    case ExerciseMode::KeyboardOnly:
    case ExerciseMode::TextWithHints:
      if (run.length > 0) RunOnKeyboard(run, mode);
      break;
    case ExerciseMode::TextWithoutHints:
      if (run.length > 0) RunWithoutHints(run);
      break;
    case ExerciseMode::LongText:
      RunLongText(run, paragraph);
      break;
  }
  // Nothing typed while the run handled its last key reaches what follows the run.
  while (TheMachine().KeyPressed()) TheMachine().ReadKey();
  errors = run.errors;
  aborted = run.aborted;
  if (presses) *presses = std::move(run.presses);
}

}  // namespace tasto
