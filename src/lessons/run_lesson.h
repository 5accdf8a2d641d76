// One lesson from the main menu: its page, the run, the result page, repeated until Esc.
#pragma once

#include "lessons/lesson_record.h"

namespace tasto {

// Lesson number 1..35. Returns when the learner leaves with Esc: at the lesson page, during
// a run, or on the result page; hands back a record of every run begun (an aborted one
// included). observer, when set, is called with each run as it ends: once the result page is
// drawn, before the key that leaves it is read, or as the run is aborted. Keeps nothing
// between calls, nor between repeats: every repeat draws a new text.
LessonRecord RunLesson(int number, const RunObserver& observer = {});

// The lesson's page, as shown before every run: the hint bar, rows 14-24 blanked, the
// lesson's number, topic and explanation.
void ShowLessonPage(int number);

}  // namespace tasto
