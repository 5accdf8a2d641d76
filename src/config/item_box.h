// The boxed list of the sound and Polish-letter settings screens: a single-line box in the
// KolorMenu colours with one item text a row, the current item drawn in the KolorBelki
// colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tasto {

struct ItemBox {
  int column;                      // the box's first column (a blank before its left edge)
  std::span<const std::string> items;  // the texts ready for display, all of one width
  // The box's top edge is on this row, item k (from 1) on the row below plus k - 1.
  static constexpr int kTopRow = 14;
};

// Column 2 of an item text (index 1) holds this mark or a blank.
inline constexpr std::uint8_t kItemCheckMark = 251;  // √

// An item text ready for display: text converted for the Polish-letter mode, padded with
// blanks to width, with the mark when marked.
std::string BoxItemText(std::string_view text, std::size_t width, bool marked);

// The screen's title on row 12 from titleColumn in the KolorTekstu colours, its hint, and the
// box with item current highlighted.
void DrawItemScreen(const ItemBox& box, int titleColumn, std::string_view title, std::string_view hint,
                    int current);
// The box with every item plain.
void DrawItemBox(const ItemBox& box);
// One item (from 1), highlighted or plain; then the cursor to 1, 25.
void DrawBoxItem(const ItemBox& box, int item, bool highlighted);
// Takes the key read as ch, code: the Up and Down arrows move the highlight from item current
// to the one above or below, round from either end to the other, and it returns true; any
// other key is left to the caller and it returns false.
bool MoveInItemBox(const ItemBox& box, int& current, std::uint8_t ch, std::uint8_t code);

}  // namespace tasto
