// The notice that stands in for the Polish-letter lessons 28-30 while Polish letters are
// shown as plain letters.
#pragma once

namespace tasto {

// Shows the notice over the frame and returns after any key (Esc and extended keys too).
void PolishLessonNotice();

}  // namespace tasto
