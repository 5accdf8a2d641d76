/*
 * Shows one of three fixed information pages and waits until Esc is pressed. The texts are laid
 * out by hand in rows of exactly 80 characters and written one after another without placing the
 * cursor for each row, so the layout rests on every row being full. Compile-time checks hold the
 * blocks and titles to that length. Pages 1 and 2 pass through ConvertText on each showing, while
 * page 3 is put together from ready rows and the author's line of the credits, which must have
 * been unscrambled before.
 */
#include "info/info_pages.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "info/credits.h"
#include "pc/key_codes.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// Characters in a screen row; the lengths checked below are multiples of it.
constexpr std::size_t kRow = 80;

// Every page is laid out in advance in whole rows of 80 characters: rows filled out with
// blanks, a word that does not fit broken with a hyphen at the row's end, paragraphs
// beginning with five blanks. A block is up to three rows; blocks follow without gaps, and
// may end or begin inside a paragraph. Pages 1 and 2 have three-row blocks and a last block
// of two rows.
constexpr std::string_view kPage1Blocks[] = {
    "     Tastopisarz jest to program do nauki szybkiego, bezwzrokowego pisania na   "
    "klawiaturze komputera. Przyda się zarówno początkującym, którzy dopiero stawiają"
    "pierwsze kroki przy klawiaturze, jak i tym, którzy piszą już szybko, ale chcie- "_mz,
    "liby pisać jeszcze szybciej i bez patrzenia na klawisze. Nauka została podzielo-"
    "na na 3 poziomy, a każdy z nich składa się z kilku lekcji. Każda lekcja jest    "
    "praktycznym ćwiczeniem, opatrzonym niezbędnymi wskazówkami i objaśnieniami, a po"_mz,
    "jej zakończeniu program informuje o postępach, jakie zostały zrobione.          "
    "     Zaletą nauki z programem jest to, że można uczyć się samemu, we własnym    "
    "tempie, bez pośpiechu i bez nauczyciela stojącego nad głową. Warto jednak uczyć "_mz,
    "się regularnie, najlepiej po kilkanaście minut przynajmniej raz dziennie, i nie "
    "przerabiać zbyt wielu lekcji naraz: palce muszą mieć czas, by utrwalić to, czego"
    "się nauczyły. Jeżeli codziennie przerobisz jedną lekcję, to już po miesiącu     "_mz,
    "przekonasz się, że piszesz bardzo szybko, nie patrząc na klawiaturę. Pamiętaj   "
    "też, że w czasie ćwiczeń liczy się przede wszystkim dokładność, a szybkość przy-"
    "chodzi z czasem.                                                                "_mz,
    "     Wymagania sprzętowe:  komputer IBM PC XT lub lepszy i kompatybilny z 640kB "
    "pamięci RAM, karta graficzna Hercules, VGA lub SVGA.                            "_mz,
};
// An escaped quotation mark is one character on the screen but two in the source, so the rows with
// \" look one column longer here for each of them. Seven blocks of three rows and one of two make
// 23 rows, which fill rows 2 to 24 under the title.
constexpr std::string_view kPage2Blocks[] = {
    "     W programie Tastopisarz można konfigurować następujące elementy: dźwięki,  "
    "kolory oraz sposób wyświetlania polskich liter. Zmian można dokonywać na dwa    "
    "sposoby. Pierwszy z nich, zalecany, polega na skorzystaniu z menu               "_mz,
    "\"Konfiguracja\", w którym każdą zmianę widać od razu na ekranie. Drugi sposób,   "
    "\"dla zaawansowanych\", to edycja pliku TAST.CFG i bezpośrednia zmiana zapisanych "
    "w nim parametrów. Ustawienia zapisane w tym pliku program odczytuje przy każdym "_mz,
    "uruchomieniu.                                                                   "
    "     Można włączyć lub wyłączyć każdy z następujących dźwięków:                 "
    "  - dźwięk błędu (na przykład gdy zamiast klawisza Enter naciśniesz spację),    "_mz,
    "  - dźwięk każdego naciśniętego klawisza w czasie lekcji,                       "
    "  - dźwięk źle naciśniętego klawisza w czasie lekcji.                           "
    "     Wszystkim elementom, które program wyświetla na ekranie, można bez żadnych "_mz,
    "ograniczeń nadać kolory według własnego uznania. Sposób wyświetlania polskich   "
    "liter zależy natomiast od posiadanej karty graficznej:                          "
    "1). VGA - emulacja programowa,                                                  "_mz,
    "2). Hercules z zainstalowanymi sprzętowo polskimi znakami,                      "
    "3). Karta nie umożliwiająca wyświetlania polskich liter - wersja polskawa.      "
    "     Zasób słów, zdań i akapitów, z którego program czerpie materiał do ćwiczeń "_mz,
    "na poziomie III, można łatwo zmienić lub rozszerzyć, edytując następujące pliki:"
    "  TAST.L32 - materiał do Lekcji 32,      TAST.L34 - materiał do Lekcji 34,      "
    "  TAST.L33 - materiał do Lekcji 33,      TAST.L35 - materiał do Lekcji 35.      "_mz,
    "Polskie litery są w nich kodowane w standardzie Mazovia.                        "
    "     UWAGA: Początkującym radzę nie grzebać w wyżej wymienionych plikach.       "_mz,
};

// Checks the lengths while compiling: 240 characters for each block but the last, which has 160.
// The rows run on from one another, so a single missing or extra character would shift all the
// text after it. The sizes are those of the converted literals, where a Polish letter counts as
// one character, unlike in UTF-8. Only whole blocks are measured: one row too long and another too
// short by the same amount would pass.
consteval bool LaidOutInRows(std::span<const std::string_view> blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t rows = i + 1 == blocks.size() ? 2 : 3;
    if (blocks[i].size() != rows * kRow) return false;
  }
  return true;
}
// The number of blocks is fixed too, so adding or removing one means changing the count here and
// checking that the page still fits the screen.
static_assert(LaidOutInRows(kPage1Blocks) && std::size(kPage1Blocks) == 6);
static_assert(LaidOutInRows(kPage2Blocks) && std::size(kPage2Blocks) == 8);

// The titles are written as they stand, without ConvertText, which works because none of them
// holds a Polish letter.
constexpr std::string_view kPage1Title =
    "               \"O korzystaniu z programu Tastopisarz w wersji 1.0\"              "_mz;
constexpr std::string_view kPage2Title =
    "              \"O konfigurowaniu programu Tastopisarz w wersji 1.0\"              "_mz;
constexpr std::string_view kPage3Title =
    "                             Informacje o programie                             "_mz;
// A title must fill its row: writing all 80 characters is what carries the cursor to row 2, where
// the text of pages 1 and 2 begins.
static_assert(kPage1Title.size() == kRow && kPage2Title.size() == kRow && kPage3Title.size() == kRow);

constexpr std::string_view kHint =
    "                                 Esc  -  menu                                 "_mz;

// Page 3, rows 3 to 13; its credits row takes the author from the credits text.
constexpr std::string_view kBlankRow =
    "                                                                                ";
constexpr std::string_view kNameRow =
    "                                  Tastopisarz                                   ";
constexpr std::string_view kVersionRow =
    "                                  wersja  1.0                                   ";
constexpr std::string_view kCreditsLead = "                       autor programu:   ";
static_assert(kBlankRow.size() == kRow && kNameRow.size() == kRow && kVersionRow.size() == kRow);
// The lead's 41 characters put the author's name at column 42.
static_assert(kCreditsLead.size() == 41);

// Builds the eleven rows of page 3. The name stands in row 5, the version in row 7 and the author
// in row 10, with blank rows between them that also clear what the screen showed there.
std::vector<std::string> Page3Blocks() {
  const std::string blank(kBlankRow);
  std::string credits = std::string(kCreditsLead) + std::string(CreditsPiece(1));
  // Lead and author make 41 + 15 = 56 characters; 24 blanks fill the row, or the next block would
  // start in the middle of it.
  credits.resize(kRow, ' ');
  return {blank + blank, std::string(kNameRow), blank,  std::string(kVersionRow),
          blank + blank, credits,               blank,  blank + blank};
}

// Makes converted copies and leaves the constant texts alone, so each showing starts again from
// the same source text.
std::vector<std::string> Converted(std::span<const std::string_view> blocks) {
  std::vector<std::string> converted;
  for (std::string_view block : blocks) converted.push_back(ConvertText(block));
  return converted;
}

}  // namespace

// Draws the title, then the blocks, and returns only on Esc. A number other than 1, 2 or 3 returns
// before anything is drawn or any key is read.
void ShowInfoPage(int page) {
  // A view is enough for the title, since it points at constants that outlive the call; the blocks
  // are built at run time and have to be owned.
  std::string_view title;
  std::vector<std::string> blocks;
  switch (page) {
    case 1: title = kPage1Title; blocks = Converted(kPage1Blocks); break;
    case 2: title = kPage2Title; blocks = Converted(kPage2Blocks); break;
    case 3: title = kPage3Title; blocks = Page3Blocks(); break;
    default: return;
  }
  ShowHint(ConvertText(kHint));
  SetColours(ScreenElement::KolorTla);
  GoTo(1, 1);
  Write(title);  // the cursor goes on at column 1 of row 2
  SetColours(ScreenElement::KolorTekstu);
  // Page 3 starts a row lower than the others, so row 2 is not written and keeps what it held.
  if (page == 3) GoTo(1, 3);
  // No cursor moves between blocks: each ends at column 80, and the next goes on at the start of
  // the following row.
  for (const std::string& block : blocks) Write(block);
  ParkCursor();
  for (;;) {
    // Only the character of the key is compared; anything but Esc beeps and the wait goes on, with
    // the page left as it is.
    if (ReadKeyCode().ch == pc::chr::kEsc) return;
    Beep();
  }
}

}  // namespace tasto
