/*
 * Holds the table of the screen elements' labels and colours, from which both the standard
 * settings and the monochrome set are copied by position. A colour changed in the table therefore
 * reaches them without a second edit.
 */
#include "run/settings.h"

#include "text/code_page.h"

namespace tasto {

using namespace text::literals;
using E = ScreenElement;

// Rows must keep the enum's order: Settings::operator[] looks up element e at index e - 1, and the
// copies below go by index without reading the element field. Each pair is foreground, then
// background: {11, 4} gives attribute 4 * 16 + 11 = 75.
const std::array<ScreenElementInfo, kScreenElementCount> kScreenElements = {{
    // element                                            stem, label, standard, mono
    {E::KolorTla, "KolorTla",
     "Tło, napis \"Tastopisarz\""_mz, {2, 0}, {15, 0}},
    {E::KolorPodpowiedzi, "KolorPodpowiedzi",
     "Podpowiedź o dostępnych klawiszach (na dole ekranu)"_mz, {0, 2}, {0, 7}},
    {E::KolorMenu, "KolorMenu",
     "Menu"_mz, {15, 2}, {0, 7}},
    {E::KolorBelki, "KolorBelki",
     "Podświetlona opcja - wędrująca belka"_mz, {15, 0}, {15, 0}},
    {E::KolorTekstu, "KolorTekstu",
     "Teksty kolejnych lekcji, inne informacje np. \"O programie\""_mz, {10, 0}, {15, 0}},
    {E::KolorKlawiszy, "KolorKlawiszy",
     "Klawisze, litery na klawiszach"_mz, {2, 0}, {15, 0}},
    {E::KolorLiniiObrysowujacejKlawiszeBazowe, "KolorLiniiObrysowujacejKlawiszeBazowe",
     "Linia obrysowująca klawisze bazowe"_mz, {13, 0}, {15, 0}},
    {E::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty,
     "KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty",
     "Linie dzielące klawiaturę na przydzielone palcom fragmenty"_mz, {10, 0}, {15, 0}},
    {E::KolorKlawiszaKtoryNalezyNacisnac, "KolorKlawiszaKtoryNalezyNacisnac",
     "Klawisz który należy nacisnąć"_mz, {11, 1}, {0, 7}},
    {E::KolorBlednieNacisnietegoKlawisza, "KolorBlednieNacisnietegoKlawisza",
     "Klawisz błędnie naciśnięty"_mz, {11, 4}, {0, 7}},
    {E::KolorTekstuDoPrzepisywaniaPodczasNauki, "KolorTekstuDoPrzepisywaniaPodczasNauki",
     "Tekst do przepisywania w trakcie nauki"_mz, {10, 0}, {15, 0}},
    {E::KolorStrzaleczkiWskazujacejAktualnaLitere, "KolorStrzaleczkiWskazujacejAktualnaLitere",
     "Strzałeczka wskazująca aktualną literę w tekscie"_mz, {11, 0}, {15, 0}},
    {E::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere,
     "KolorStrzaleczkiWskazujacejBlednieNapisanaLitere",
     "Strzałeczka wskazująca błędnie napisaną literę"_mz, {13, 0}, {0, 7}},
}};

// Stays below kScreenElements, since initialisation within a file follows the order of definition
// and this reads the finished table.
const std::array<ColourPair, kScreenElementCount> MonoColours = [] {
  std::array<ColourPair, kScreenElementCount> mono{};
  for (int i = 0; i < kScreenElementCount; ++i) mono[i] = kScreenElements[i].mono;
  return mono;
}();

Settings StandardSettings() {
  // The braces zero the whole record, so a field added later starts at zero or false rather than
  // indeterminate.
  Settings s{};
  s.DzwiekBledu = s.DzwiekNaukaStuk = s.DzwiekNaukaBlad = true;
  // Index 8, for example, is element 9, KolorKlawiszaKtoryNalezyNacisnac, which gets {11, 1}.
  for (int i = 0; i < kScreenElementCount; ++i) s.colours[i] = kScreenElements[i].standard;
  // In this mode ConvertChar maps text through kPlainLetters, so it needs no special font.
  s.polishMode = PolishMode::kPlainLetters;
  return s;
}


}  // namespace tasto
