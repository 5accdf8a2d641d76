// The random drills of lessons 1-31: texts drawn from a lesson's character set with the
// program's one random generator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tasto {

// count characters drawn from set, each position uniformly over the set's members (so a
// character that stands in the set k times comes about k times as often), never one
// character twice in a row. A set with fewer than two different characters cannot make more
// than one character: the result then stops at one (or is empty for an empty set) instead
// of drawing for ever.
std::string RandomDrill(std::string_view set, std::uint8_t count);

// The text of lesson 31: two drills of 19 characters, each followed by Enter; drawn again,
// both lines, while either line ends with a blank.
std::string TwoLineDrill(std::string_view set);

}  // namespace tasto
