// Lesson 35: a paragraph of TAST.L35 typed over up to ten lines, judged as in mode
// TextWithoutHints, with a mark for every column of every line.
#include <array>
#include <string>
#include <vector>

#include "lessons/exercise.h"
#include "material/lesson_files.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace tasto {

namespace {

constexpr int kMaxLines = 10;
constexpr int kMaxColumns = 80;

// Line L of the paragraph (1-based) stands on row 2L + 2, its arrows on row 2L + 3.
int ArrowRow(int line) { return 2 * line + 3; }

struct Place {
  int line = 1, column = 1;
};

}  // namespace

void RunLongText(ExerciseRun& run, std::uint8_t paragraph) {
  // Each stored line is the file's line with its Enter; characters that no key types are
  // left out, as in the other modes.
  std::vector<std::string> lines;
  for (const std::string& file_line : ReadMaterialParagraph(paragraph)) {
    std::string line;
    for (char c : file_line)
      if (LookUpCharKey(static_cast<std::uint8_t>(c))) line += c;
    if (TheRun().settings.polishMode == PolishMode::kPlainLetters) line = ConvertText(line);
    lines.push_back(line.substr(0, kMaxColumns - 1) + '\r');
    if (lines.size() == kMaxLines) break;
  }
  const int line_count = static_cast<int>(lines.size());
  if (line_count == 0) return;

  SetColours(ScreenElement::KolorTekstu);
  for (int k = 1; k <= line_count; ++k) {
    GoTo(1, 2 * k + 2);
    const std::string& line = lines[static_cast<std::size_t>(k - 1)];
    Write(ConvertText(std::string_view(line).substr(0, line.size() - 1)));
  }

  std::array<std::array<bool, kMaxColumns + 1>, kMaxLines + 1> right{};  // [line][column]
  Place place;
  std::uint8_t expected = 0;
  auto take_key = [&] {
    const std::string& line = lines[static_cast<std::size_t>(place.line - 1)];
    LookUpCharKey(static_cast<std::uint8_t>(line[static_cast<std::size_t>(place.column - 1)]), expected,
                  run.required);
  };
  auto sync_arrow = [&] {
    run.arrowColumn = place.column;
    run.arrowRow = ArrowRow(place.line);
  };
  auto move_on = [&] {
    if (expected == pc::scan::kEnter) {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
    sync_arrow();
    if (place.line <= line_count) take_key();
  };

  sync_arrow();
  take_key();
  do {
    DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
    WaitForPress(run);
    bool& mark = right[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.column)];
    switch (JudgePress(ExerciseMode::LongText, run.lastKey, run.pressed, expected, run.required)) {
      case PressKind::kRight:
        ClickSound();
        mark = true;
        EraseArrow(run);
        move_on();
        EndClick();
        break;
      case PressKind::kEsc:
        run.aborted = true;
        break;
      case PressKind::kBackspace:
        if (place.line == 1 && place.column == 1) {
          Beep();
          break;
        }
        ClickSound();
        EraseArrow(run);
        if (place.column == 1) {
          // Back onto the previous line's break, one column after its last character.
          --place.line;
          place.column = static_cast<int>(lines[static_cast<std::size_t>(place.line - 1)].size());
        } else {
          --place.column;
        }
        sync_arrow();
        DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere);
        if (!right[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.column)]) --run.errors;
        take_key();
        EndClick();
        break;
      case PressKind::kWrong:
        ErrorSound();
        mark = false;
        DrawArrow(run, ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere);
        move_on();
        Delay(150);
        ++run.errors;
        NoSound();
        break;
    }
  } while (place.line <= line_count && !run.aborted);
}

}  // namespace tasto
