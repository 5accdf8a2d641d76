// Where each key of the keyboard picture stands, worked out from the key borders rather than
// taken from the drawings, so that the tests can hold every drawing against it.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace tasto::testing {

// The cells a key's drawings cover: three rows from top_row, columns first..last.
struct KeyRectangle {
  std::string name;
  std::uint8_t code;  // scan code of a key, or the ModifierCode of a Shift or Alt key
  bool modifier;
  int first, last, top_row;
  std::uint8_t small_polish = 0;  // Mazovia codes of the key's Polish letters
  std::uint8_t capital_polish = 0;

  bool Contains(int column, int row) const {
    return column >= first && column <= last && row >= top_row && row < top_row + 3;
  }
};

inline std::vector<KeyRectangle> PictureKeys() {
  std::vector<KeyRectangle> keys;
  // A key whose left border stands at column border spans border - 1 .. border + 7.
  const auto row_of_keys = [&](const std::string& names, std::uint8_t first_scan, int first_border,
                               int top_row) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int border = first_border + 6 * static_cast<int>(i);
      keys.push_back({std::string(1, names[i]), static_cast<std::uint8_t>(first_scan + i), false,
                      border == 1 ? 1 : border - 1, border + 7, top_row});
    }
  };
  row_of_keys("1234567890-=", 2, 1, 2);
  keys.push_back({"Backspace", 14, false, 72, 80, 2});
  row_of_keys("QWERTYUIOP[]", 16, 4, 4);
  keys.push_back({"Enter", 28, false, 71, 80, 6});
  row_of_keys("ASDFGHJKL;'", 30, 6, 6);
  row_of_keys("ZXCVBNM,./", 44, 9, 8);
  keys.push_back({"Space", 57, false, 18, 62, 10});
  keys.push_back({"left Shift", 130, true, 1, 10, 8});
  keys.push_back({"right Shift", 131, true, 68, 78, 8});
  keys.push_back({"left Alt", 132, true, 10, 20, 10});
  keys.push_back({"right Alt", 133, true, 60, 70, 10});

  const struct {
    char key;
    std::uint8_t small, capital;
  } polish[] = {{'E', 145, 144}, {'O', 162, 163}, {'A', 134, 143}, {'S', 158, 152}, {'L', 146, 156},
                {'Z', 167, 161}, {'X', 166, 160}, {'C', 141, 149}, {'N', 164, 165}};
  for (KeyRectangle& key : keys) {
    for (const auto& p : polish) {
      if (key.name == std::string(1, p.key)) {
        key.small_polish = p.small;
        key.capital_polish = p.capital;
      }
    }
  }
  return keys;
}

inline KeyRectangle PictureKey(const std::string& name) {
  for (const KeyRectangle& key : PictureKeys())
    if (key.name == name) return key;
  return {};
}

}  // namespace tasto::testing
