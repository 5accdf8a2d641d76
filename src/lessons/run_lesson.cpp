/*
 * Takes the learner through one lesson in a loop: prepare the text, show the page, time the
 * exercise, work out and show the result. The lesson's definition and number decide where the text
 * comes from and how much of the screen is cleared. Each run gets its own entry in the record,
 * filled in as the loop proceeds, and count follows the text because speed and precision are
 * worked out from it.
 */
#include "lessons/run_lesson.h"

#include <string>
#include <vector>

#include "keyboard/key_picture.h"
#include "lessons/drill.h"
#include "lessons/exercise.h"
#include "lessons/lesson_catalogue.h"
#include "lessons/results.h"
#include "material/lesson_files.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// Both rows are included. The spaces take the colours in force, so callers choose them beforehand.
void BlankRows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    GoTo(1, row);
    Write(std::string(80, ' '));
  }
}

std::uint32_t ClockNow() { return ClockReading(TheMachine().GetTime()); }

}  // namespace

void ShowLessonPage(int number) {
  const LessonDefinition& lesson = Lesson(number);
  ShowHint(ConvertText("Esc  -  przerwanie lekcji, menu     dowolny inny klawisz  -  rozpoczęcie nauki"_mz));
  SetColours(ScreenElement::KolorTekstu);
  BlankRows(14, 24);
  GoTo(37, 14);
  Write("Lekcja " + std::to_string(number));
  // Centres the topic on 80 columns counted from 1: 20 characters start at (82 - 20) / 2 = 31 and
  // end at 50, with 30 free columns on either side.
  GoTo((82 - static_cast<int>(lesson.topic.size())) / 2, 15);
  Write(ConvertText(lesson.topic));
  GoTo(4, 16);
  // The pieces follow one another with no cursor move between them, so line breaks and spacing
  // have to come from the pieces themselves.
  for (std::string_view text : lesson.explanation) Write(ConvertText(text));
}

LessonRecord RunLesson(int number, const RunObserver& observer) {
  const LessonDefinition& lesson = Lesson(number);
  const PolishMode polish_mode = TheRun().settings.polishMode;
  const bool plain_letters = polish_mode == PolishMode::kPlainLetters;
  LessonRecord record{.lesson = number, .runs = {}};
  // Drawn once, before the loop, because the pages redrawn for each repeat clear only from row 14
  // down. Lesson 35 needs those rows for its text.
  if (number != 35) DrawKeyboard();
  for (;;) {
    // The texts that are known before the page: lesson 31's two lines, the lesson files'.
    std::string text;
    // The catalogue's figure stands for the drills, lesson 31 included; material lines and the
    // paragraph replace it with their own length.
    std::uint16_t count = lesson.characterCount;
    if (lesson.text == LessonText::kTwoLineDrill) {
      text = TwoLineDrill(DrillCharactersFor(number, TheRun().settings.polishMode));
    } else if (lesson.text == LessonText::kMaterialLines) {
      MaterialLines lines = PickMaterialLines(lesson.materialFile);
      text = std::move(lines.text);
      count = static_cast<std::uint16_t>(lines.characterCount);
    }

    ShowLessonPage(number);
    ParkCursor();
    // Leaving here adds no entry, since the run's record is created only below.
    if (ReadKeyCode().ch == pc::chr::kEsc) return record;
    ShowHint("  Esc  -  przerwanie lekcji, menu");

    // This reference, and the pointer to its presses, hold only for this turn of the loop: the
    // next emplace_back may move the runs.
    RunRecord& run = record.runs.emplace_back();
    run.lesson = number;
    run.mode = lesson.mode;
    run.polishMode = polish_mode;
    run.polishLetters = TheRun().polishLetters;
    const std::uint32_t start = ClockNow();
    std::uint16_t errors = 0;
    bool aborted = false;
    std::vector<PressRecord>* presses = &run.presses;
    // Up to lesson 21 the explanation is not cleared here; later lessons blank its rows first.
    if (number <= 21) {
      RunExercise(RandomDrill(lesson.drillCharacters, static_cast<std::uint8_t>(count)), lesson.mode, errors,
                  aborted, presses);
    } else {
      SetColours(ScreenElement::KolorTla);
      BlankRows(16, 24);
      if (number <= 30) {
        RunExercise(RandomDrill(lesson.drillCharacters, static_cast<std::uint8_t>(count)), lesson.mode,
                    errors, aborted, presses);
      } else if (number == 35) {
        SetColours(ScreenElement::KolorTla);
        BlankRows(4, 24);  // the keyboard picture goes
        const MaterialParagraph paragraph = PickMaterialParagraph();
        count = static_cast<std::uint16_t>(paragraph.characterCount);
        // The string carries the paragraph's number as a single byte, not its text; number 0 is
        // still a string of length 1.
        RunExercise(std::string(1, static_cast<char>(paragraph.number)), lesson.mode, errors, aborted,
                    presses);
        DrawFrame(false);
        // A long paragraph reaches from row 4 to row 23. Rows 16 to 24 are left to DrawResultPage.
        BlankRows(9, 15);
      } else {
        // With plain letters the Polish letters of the text are typed as their plain twins.
        if (plain_letters) text = ConvertText(text);
        RunExercise(text, lesson.mode, errors, aborted, presses);
      }
    }
    const std::uint32_t end = ClockNow();
    // Nothing has come in since the run dropped the keys of its end: from here on a key
    // that answers the result page is pressed afresh, not one held from the run repeating.
    const std::uint8_t fresh_presses_at_end = TheRun().modifierState.FreshPresses;
    run.startHundredths = start;
    run.endHundredths = end;
    run.aborted = aborted;
    // An aborted run keeps its times and presses, but its figures and grade are not worked out.
    if (aborted) {
      if (observer) observer(run);
      return record;
    }
    const ExerciseResult result = WorkOutResult(count, errors, start, end);
    run.characters = result.characters;
    run.errors = result.errors;
    run.hundredths = result.hundredths;
    run.speed = result.speed;
    run.precision = result.precision;
    // The grade table holds Mazovia bytes, while the record keeps UTF-8.
    run.grade = text::MazoviaToUtf8(result.grade);
    DrawResultPage(result);
    if (observer) observer(run);
    // Any key but Esc starts another turn with a newly prepared text; the runs so far stay in the
    // record.
    if (!ReadResultPageKey(fresh_presses_at_end)) return record;
  }
}

}  // namespace tasto
