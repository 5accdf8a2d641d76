// The program's settings as they live in memory: sounds, the colours of the thirteen screen
// elements and the way Polish letters are shown. One record for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tasto {

// A text colour: foreground 0..15 ("znaki") on background 0..7 ("tlo").
struct ColourPair {
  std::uint8_t znaki;
  std::uint8_t tlo;
  // Below 128: never asks for blinking.
  constexpr std::uint8_t Attribute() const { return static_cast<std::uint8_t>(tlo * 16 + znaki); }
  bool operator==(const ColourPair&) const = default;
};

// The coloured elements, numbered as the configuration file and the colour screen order them.
enum class ScreenElement : std::uint8_t {
  KolorTla = 1,
  KolorPodpowiedzi,
  KolorMenu,
  KolorBelki,
  KolorTekstu,
  KolorKlawiszy,
  KolorLiniiObrysowujacejKlawiszeBazowe,
  KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty,
  KolorKlawiszaKtoryNalezyNacisnac,
  KolorBlednieNacisnietegoKlawisza,
  KolorTekstuDoPrzepisywaniaPodczasNauki,
  KolorStrzaleczkiWskazujacejAktualnaLitere,
  KolorStrzaleczkiWskazujacejBlednieNapisanaLitere,
};
inline constexpr int kScreenElementCount = 13;

enum class PolishMode : std::uint8_t {
  kPlainLetters = 0,
  kSoftwareFont = 1,
  kHerculesHardware = 2,
};

// Which Alt a Polish letter is typed with. The course's rule is the Alt of the other hand
// (ą = right Alt + A, ó = left Alt + O); the Polish programmer's layout of today's keyboards
// types every Polish letter with the right Alt (AltGr). The Shift of a capital is the other
// hand's under both. A choice of the host (its preferences file), not of TAST.CFG.
enum class PolishLetterAlt : std::uint8_t {
  kOtherHand = 0,
  kRightAlt = 1,
};

struct ScreenElementInfo {
  ScreenElement element;
  std::string_view stem;   // the configuration key stem, ASCII
  std::string_view label;  // the colour screen's description, Mazovia
  ColourPair standard;
  ColourPair mono;
};
// One row per element, in element order.
extern const std::array<ScreenElementInfo, kScreenElementCount> kScreenElements;

struct Settings {
  bool DzwiekBledu;
  bool DzwiekNaukaStuk;
  bool DzwiekNaukaBlad;
  std::array<ColourPair, kScreenElementCount> colours;
  PolishMode polishMode;

  ColourPair& operator[](ScreenElement e) { return colours[static_cast<int>(e) - 1]; }
  const ColourPair& operator[](ScreenElement e) const { return colours[static_cast<int>(e) - 1]; }
  bool operator==(const Settings&) const = default;
};

// The values the record holds when the program starts.
Settings StandardSettings();
// The monochrome colour set, in element order.
extern const std::array<ColourPair, kScreenElementCount> MonoColours;

}  // namespace tasto
