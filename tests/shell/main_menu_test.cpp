/*
 * Scripted key presses drive MainMenu on a simulated machine, and the outcome is judged by the
 * returned choice, the screen text, the cell attributes and the sounds. Keys are queued first,
 * then the menu runs until it returns a choice or the script runs dry. Tests of the drawing use
 * the second ending to catch the menu as it stands. The menu's position lives in a MenuState that
 * outlasts each call, so a test must reset it whenever it wants a fresh menu.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "screen/screen.h"
#include "support/harness.h"

namespace tasto {
namespace {

// Runs MainMenu on its own with the given keys; when the keys run out before Enter chooses,
// the result is empty and the screen shows where the menu stood.
class MainMenuTest : public testing::ProgramFixture {
 protected:
  std::optional<MenuChoice> Choose(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) EXPECT_TRUE(machine_.Press(key)) << key;
    try {
      return MainMenu(state_);
    } catch (const pc::ScriptExhausted&) {
      return std::nullopt;
    }
  }
  std::string Screen() const { return machine_.ScreenText(); }
  // The attribute of a cell.
  int Attr(int column, int row) const { return machine_.Screen().At(column, row).attr; }
  // Carries the current menu and item from one Choose to the next within a test;
  // ProgramFixture::SetUp does not reset it.
  MenuState state_;
};

TEST_F(MainMenuTest, OpensClosedWithTheMenuBarAndHint) {
  DrawFrame(true);
  EXPECT_FALSE(Choose({}));
  EXPECT_TRUE(testing::MatchesGolden("menu_closed.txt", Screen()));
  EXPECT_TRUE(testing::MatchesGolden("menu_closed.attrs", machine_.Attributes()));
  EXPECT_TRUE(machine_.TakeSounds().empty());
}

TEST_F(MainMenuTest, PullDownOfLevelTwoWithItsHighlight) {
  DrawFrame(true);
  // Right moves to menu 2, the first Down opens it on item 1, and two more reach item 3, drawn on
  // row 3 + 2 = 5.
  EXPECT_FALSE(Choose({"Right", "Down", "Down", "Down"}));
  EXPECT_TRUE(testing::MatchesGolden("menu_level2_item3.txt", Screen()));
  // The bar spans box width - 2 = 53 columns from column 15 on row item + 2.
  EXPECT_EQ(Attr(14, 5), 0x2F);
  for (int column = 15; column <= 67; ++column) EXPECT_EQ(Attr(column, 5), 0x0F) << column;
  EXPECT_EQ(Attr(68, 5), 0x2F);
  EXPECT_EQ(Attr(15, 4), 0x2F);
  EXPECT_EQ(Attr(14, 1), 0x0F);  // the current title is highlighted
  EXPECT_EQ(Attr(2, 1), 0x2F);
}

TEST_F(MainMenuTest, PolishItemsAreConvertedForTheMode) {
  DrawFrame(true);
  // Left wraps from menu 1 to 6, then goes to 5, and Down opens its list. Items 1 and 4 then stand
  // on rows 3 and 6.
  EXPECT_FALSE(Choose({"Left", "Left", "Down"}));
  EXPECT_NE(testing::Row(Screen(), 3).find("│ Dzwiek" + std::string(14, ' ') + "│"), std::string::npos);
  EXPECT_NE(testing::Row(Screen(), 6).find("│ Zapisz konfiguracje │"), std::string::npos);
}

struct NavigationCase {
  const char* what;
  std::vector<std::string> keys;
  MenuChoice choice;
};

TEST_F(MainMenuTest, NavigationWrapsAndRemembers) {
  // Each list ends with the Enter that chooses, so no key is left over for the next case. In the
  // {2, 2} case Down opens menu 1, Right shows menu 2 already open on item 1, and the second Down
  // therefore moves to item 2.
  const NavigationCase cases[] = {
      {"Enter opens, Enter chooses", {"Enter", "Enter"}, {1, 1}},
      {"Up on item 1 goes to the last item", {"Down", "Up", "Enter"}, {1, 21}},
      {"Down on the last item goes to item 1", {"Down", "Up", "Down", "Enter"}, {1, 1}},
      {"Left on the first menu goes to the last", {"Left", "Enter", "Enter"}, {6, 1}},
      {"Right on the last menu goes to the first", {"Left", "Right", "Down", "Enter"}, {1, 1}},
      {"Up and Down in a one-item menu keep it", {"Left", "Down", "Down", "Up", "Enter"}, {6, 1}},
      {"Esc from a closed menu opens Koniec", {"Right", "Esc", "Enter"}, {6, 1}},
      {"Esc from an open menu opens Koniec", {"Down", "Down", "Esc", "Enter"}, {6, 1}},
      {"moving keeps the pull-down open", {"Down", "Right", "Down", "Enter"}, {2, 2}},
      {"Up with the pull-down closed does nothing", {"Up", "Up", "Enter", "Enter"}, {1, 1}},
      {"other keys only beep", {"a", "Space", "F1", "5", "Down", "Enter"}, {1, 1}},
  };
  for (const NavigationCase& c : cases) {
    testing::ProgramFixture::SetUp();
    state_ = MenuState();
    const std::optional<MenuChoice> choice = Choose(c.keys);
    ASSERT_TRUE(choice) << c.what;
    EXPECT_EQ(choice->menu, c.choice.menu) << c.what;
    EXPECT_EQ(choice->item, c.choice.item) << c.what;
  }
}

TEST_F(MainMenuTest, OnlyUnacceptedKeysBeep) {
  // Up comes first, while the list is closed: it has no effect there but still counts as accepted,
  // so it must stay silent.
  ASSERT_TRUE(Choose({"Up", "Down", "Up", "Left", "Right", "Esc", "Enter"}));
  EXPECT_TRUE(machine_.TakeSounds().empty());
  state_ = MenuState();
  ASSERT_TRUE(Choose({"x", "F10", "Del", "Enter", "Enter"}));
  EXPECT_EQ(machine_.TakeSounds().size(), 6u);  // three beeps, on and off
}

TEST_F(MainMenuTest, ReopensClosedOnTheLastChoiceAndHighlightsItsItem) {
  std::vector<std::string> keys = {"Down"};
  // One Down opens the list on item 1 and these eleven lead on to item 12.
  for (int i = 1; i < 12; ++i) keys.push_back("Down");
  keys.push_back("Enter");
  const std::optional<MenuChoice> first = Choose(keys);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->item, 12);
  // The choice leaves the full frame: no menu bar.
  EXPECT_EQ(testing::Row(Screen(), 1).find("Poziom"), std::string::npos);
  // With no keys the menu only draws itself; a blank row 2 shows that the list is closed.
  EXPECT_FALSE(Choose({}));
  EXPECT_EQ(testing::Row(Screen(), 2), std::string(80, ' '));
  // A single Down opens the list on the remembered item 12, at row 12 + 2 = 14, instead of on item
  // 1.
  EXPECT_FALSE(Choose({"Down"}));
  EXPECT_NE(testing::Row(Screen(), 14).find("Lekcja 12"), std::string::npos);
  EXPECT_EQ(Attr(3, 14), 0x0F);
}

}  // namespace
}  // namespace tasto
