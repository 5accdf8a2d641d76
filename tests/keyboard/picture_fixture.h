// A scripted machine's screen to draw the keyboard picture on, with the means to see which
// cells a drawing wrote and in which pair.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "keyboard/picture_geometry.h"
#include "run/settings.h"
#include "support/harness.h"

namespace tasto::testing {

class PictureFixture : public ProgramFixture {
 protected:
  // No pair of the picture, lit or unlit, uses this attribute.
  static constexpr std::uint8_t kSentinel = 0x70;

  const pc::TextScreen& Screen() const { return machine_.Screen(); }

  // A screen on which every cell a drawing writes shows: blanks in the sentinel attribute.
  void ClearToSentinel() {
    machine_.Screen().SetAttribute(kSentinel);
    machine_.Screen().Clear();
  }
  bool Written(int column, int row) const { return Screen().At(column, row).attr != kSentinel; }

  std::uint8_t Attr(ScreenElement element) const { return settings[element].Attribute(); }
  std::uint8_t K() const { return Attr(ScreenElement::KolorKlawiszy); }
  std::uint8_t D() const {
    return Attr(ScreenElement::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty);
  }
  std::uint8_t O() const { return Attr(ScreenElement::KolorLiniiObrysowujacejKlawiszeBazowe); }
  std::uint8_t Lit() const { return Attr(ScreenElement::KolorKlawiszaKtoryNalezyNacisnac); }
  std::uint8_t Wrong() const { return Attr(ScreenElement::KolorBlednieNacisnietegoKlawisza); }

  // The Mazovia bytes of length cells from (column, row).
  std::string Cells(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) out += static_cast<char>(Screen().At(c, row).ch);
    return out;
  }

  // Expects the cells written since ClearToSentinel to be exactly those for which
  // expected(column, row) holds.
  template <class Predicate>
  void ExpectWrittenExactly(Predicate expected) const {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(Written(column, row), expected(column, row)) << "cell " << column << "," << row;
  }

  void ExpectCursorParked() const {
    EXPECT_EQ(Screen().Column(), 1);
    EXPECT_EQ(Screen().Row(), 25);
  }

  std::string Dump() const { return machine_.ScreenText() + machine_.Attributes(); }
};

}  // namespace tasto::testing
