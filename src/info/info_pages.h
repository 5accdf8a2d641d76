// The built-in information pages of the "Informacje" menu: using the program, configuring
// it, and the program itself with its credits.
#pragma once

namespace tasto {

// Shows page 1 "O korzystaniu z programu", 2 "O konfigurowaniu programu" or 3 "O programie"
// over the frame and returns when the user presses Esc; every other key beeps.
void ShowInfoPage(int page);

}  // namespace tasto
