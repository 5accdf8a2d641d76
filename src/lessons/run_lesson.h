// One lesson from the main menu: its page, the run, the result page, repeated until Esc.
#pragma once

namespace tasto {

// Lesson number 1..35. Returns when the learner leaves with Esc: at the lesson page, during
// a run, or on the result page. Keeps nothing between calls, nor between repeats: every
// repeat draws a new text.
void RunLesson(int number);

}  // namespace tasto
