#include "config/item_box.h"

#include "shell/screen.h"
#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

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
  GoTo(box.column + 2, ItemBox::kTopRow + item);
  Write(box.items[item - 1]);
  ParkCursor();
}

}  // namespace tasto
