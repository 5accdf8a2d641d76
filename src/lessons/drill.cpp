/*
 * Builds random texts for typing practice: RandomDrill makes one line, and TwoLineDrill joins two
 * of them with Enters.
 */
#include "lessons/drill.h"

#include <algorithm>

#include "run/run_state.h"

namespace tasto {

std::string RandomDrill(std::string_view set, std::uint8_t count) {
  std::string result;
  if (set.empty()) return result;
  const bool can_alternate = std::any_of(set.begin(), set.end(), [&](char c) { return c != set[0]; });
  const std::size_t wanted = can_alternate ? count : std::min<std::size_t>(count, 1);
  while (result.size() < wanted) {
    result += set[static_cast<std::size_t>(Random(static_cast<int>(set.size())))];
    const std::size_t n = result.size();
    // A repeated character is taken off and the loop draws again.
    if (n >= 2 && result[n - 1] == result[n - 2]) result.pop_back();
  }
  return result;
}

std::string TwoLineDrill(std::string_view set) {
  constexpr std::uint8_t kLineLength = 19;
  std::string text;
  do {
    // Index 18 ends the first line, 19 holds its Enter, and index 38 ends the second line.
    text = RandomDrill(set, kLineLength) + '\r' + RandomDrill(set, kLineLength) + '\r';
  } while (text[kLineLength - 1] == ' ' || text[2 * kLineLength] == ' ');
  return text;
}

}  // namespace tasto
