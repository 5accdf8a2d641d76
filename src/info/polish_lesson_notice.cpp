#include "info/polish_lesson_notice.h"

#include <string>

#include "screen/screen.h"

namespace tasto {

void PolishLessonNotice() {
  ShowHint("  dowolny klawisz - kontynuacja; menu");
  SetColours(ScreenElement::KolorKlawiszaKtoryNalezyNacisnac);
  for (int row = 10; row <= 16; ++row) {
    GoTo(5, row);
    Write(std::string(72, ' '));
  }
  // Written without Polish letters: the learner who sees this cannot see them.
  GoTo(12, 12);
  Write("Nie ma sensu, abys uczyl sie jak uzyskiwac polskie litery,");
  GoTo(23, 13);
  Write("jezeli i tak nie mozesz ich uzyskac.");
  GoTo(14, 14);
  Write("Przeciez aktualnie pracujesz tylko w wersji polskawej.");
  ParkCursor();
  ReadKeyCode();
}

}  // namespace tasto
