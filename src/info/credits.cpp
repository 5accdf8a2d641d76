#include "info/credits.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/run_state.h"
#include "text/code_page.h"
#include "text/scrambled_text.h"

namespace tasto {

using namespace text::literals;

namespace {

// The credits: the author (no Polish letters: it is written as it stands, in every mode),
// the workshop, the place and year.
constexpr std::string_view kCreditsLines[] = {
    "Marek Klawiszek"_mz,
    "Pracownia Oprogramowania"_mz,
    "Łódź, 1995 r."_mz,
};

// The credits, stored scrambled until start-up unscrambles them.
constexpr std::size_t kCreditsLength = 52;
constexpr StoredText<kCreditsLength> kStoredCredits = []() consteval {
  // Its lines are shown as pieces of 15, 24 and 13 characters; the first one unconverted,
  // so it must hold no Polish letter.
  if (kCreditsLines[0].size() != 15 || kCreditsLines[1].size() != 24 ||
      kCreditsLines[2].size() != 13)
    throw "the credits lines are not of 15, 24 and 13 characters";
  for (char c : kCreditsLines[0])
    if (static_cast<std::uint8_t>(c) >= 128) throw "the author's line must be plain ASCII";
  StoredText<kCreditsLength> stored{};
  std::size_t j = 0;
  for (std::string_view line : kCreditsLines)
    for (char c : line) {
      if (j == kCreditsLength) throw "the credits are longer than 52 characters";
      stored[j] = ScrambleCreditsChar(c, j + 1);
      ++j;
    }
  if (j != kCreditsLength) throw "the credits are shorter than 52 characters";
  return stored;
}();

}  // namespace

void UnscrambleCreditsText() {
  // Made at its length and filled in place, as the start does before its first picture.
  std::string& credits = TheRun().creditsText;
  credits.assign(kStoredCredits.size(), ' ');
  for (std::size_t j = 0; j < kStoredCredits.size(); ++j)
    credits[j] = UnscrambleCreditsChar(kStoredCredits[j], j + 1);
}

std::string_view CreditsText() { return TheRun().creditsText; }

std::string_view CreditsPiece(int piece) {
  const std::string_view credits = TheRun().creditsText;
  switch (piece) {
    case 1: return credits.substr(0, 15);
    case 2: return credits.substr(15, 24);
    default: return credits.substr(39, 13);
  }
}

}  // namespace tasto
