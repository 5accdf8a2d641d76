/*
 * Draws a boxed list at fixed rows and moves its highlight one item at a time. DrawItemScreen
 * paints everything once; afterwards MoveInItemBox redraws just the old and the new current item.
 * The number of the current item lives with the caller, and the box only views the caller's texts,
 * which must outlive it.
 */
#include "config/item_box.h"

#include "pc/key_codes.h"
#include "screen/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

std::string BoxItemText(std::string_view text, std::size_t width, bool marked) {
  std::string item = ConvertText(text);
  // Also cuts a longer text; width must be at least 2, as the mark goes to index 1.
  item.resize(width, ' ');
  if (marked) item[1] = static_cast<char>(kItemCheckMark);
  return item;
}

void DrawItemScreen(const ItemBox& box, int titleColumn, std::string_view title, std::string_view hint,
                    int current) {
  SetColours(ScreenElement::KolorTekstu);
  GoTo(titleColumn, 12);
  Write(ConvertText(title));
  ShowHint(ConvertText(hint));
  DrawItemBox(box);
  DrawBoxItem(box, current, true);
}

void DrawItemBox(const ItemBox& box) {
  const std::size_t width = box.items.front().size();
  std::string line;
  for (std::size_t i = 0; i < width; ++i) line += "─"_mz;
  SetColours(ScreenElement::KolorMenu);
  GoTo(box.column, ItemBox::kTopRow);
  Write(std::string(" ┌"_mz) + line + std::string("┐ "_mz));
  int row = ItemBox::kTopRow;
  for (const std::string& item : box.items) {
    GoTo(box.column, ++row);
    Write(std::string(" │"_mz) + item + std::string("│ "_mz));
  }
  GoTo(box.column, row + 1);
  Write(std::string(" └"_mz) + line + std::string("┘ "_mz));
}

void DrawBoxItem(const ItemBox& box, int item, bool highlighted) {
  SetColours(highlighted ? ScreenElement::KolorBelki : ScreenElement::KolorMenu);
  // Skips the blank and the left edge: in a box at column 15, item 1 starts at column 17, row 15.
  GoTo(box.column + 2, ItemBox::kTopRow + item);
  Write(box.items[item - 1]);
  ParkCursor();
}

bool MoveInItemBox(const ItemBox& box, int& current, std::uint8_t ch, std::uint8_t code) {
  if (ch != pc::chr::kExtended || (code != pc::scan::kUp && code != pc::scan::kDown)) return false;
  const int count = static_cast<int>(box.items.size());
  DrawBoxItem(box, current, false);
  // With 3 items, Up from 1 gives 3 and Down from 3 gives 1.
  if (code == pc::scan::kUp)
    current = current == 1 ? count : current - 1;
  else
    current = current == count ? 1 : current + 1;
  DrawBoxItem(box, current, true);
  return true;
}

}  // namespace tasto
