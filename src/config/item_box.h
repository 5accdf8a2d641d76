// The boxed list of the sound and Polish-letter settings screens: a single-line box in the
// KolorMenu colours with one item text a row, the current item drawn in the KolorBelki
// colours.
#pragma once

#include <span>
#include <string>

namespace tasto {

struct ItemBox {
  int column;                      // the box's first column (a blank before its left edge)
  std::span<const std::string> items;  // the texts ready for display, all of one width
  // The box's top edge is on this row, item k (from 1) on the row below plus k - 1.
  static constexpr int kTopRow = 14;
};

// The box with every item plain.
void DrawItemBox(const ItemBox& box);
// One item (from 1), highlighted or plain; then the cursor to 1, 25.
void DrawBoxItem(const ItemBox& box, int item, bool highlighted);

}  // namespace tasto
