// The course's keyboard picture as the history's views draw it: drawn once by the program's
// own code on a scripted machine's screen, read back as text, with each key's rectangle
// found from the cells its drawing writes.
#pragma once

#include "history/html_report.h"

namespace tasto::app {

history::KeyboardPicture SnapshotKeyboard();

}  // namespace tasto::app
