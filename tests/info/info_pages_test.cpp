/*
 * Shows the three information pages on the scripted machine and checks their text, colours, key
 * handling and the menu path to them. The fixture tests queue their keys first and then call
 * ShowInfoPage, which keeps control until Esc. The menu test instead runs the whole program from
 * its intro. Whole screens are compared with golden files, single rows with expected text or with
 * the frame drawn before the page.
 */
#include "info/info_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/credits.h"
#include "input/polish_font.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/intro.h"
#include "support/harness.h"

namespace tasto {
namespace {

using testing::Row;

class InfoPagesTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    UnscrambleCreditsText();
  }
  // Shows the page over a full frame; Enter, a letter and an arrow must leave it standing,
  // the screen is kept as it is then, and Esc must end it.
  std::string ShowWithStrayKeys(int page) {
    DrawFrame(true);
    std::string shown;
    // The script must be complete before ShowInfoPage is called, as nothing after that call runs
    // until the page has read Esc. The snapshot stands between the stray keys and Esc, so it
    // catches the page after it has refused all three.
    for (const char* key : {"Enter", "a", "Down"}) machine_.Press(key);
    machine_.At([&] { shown = machine_.ScreenText(); });
    machine_.Press("Esc");
    ShowInfoPage(page);  // returns only on Esc
    return shown;
  }
};

TEST_F(InfoPagesTest, EveryPageInPlainLettersAndInTheSoftwareFont) {
  struct Case {
    PolishMode mode;
    const char* suffix;
  };
  for (const Case& c : {Case{PolishMode::kPlainLetters, "plain"}, Case{PolishMode::kSoftwareFont, "font"}}) {
    settings.polishMode = c.mode;
    if (c.mode == PolishMode::kSoftwareFont) LoadPolishFont();
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(page);
      const std::string shown = ShowWithStrayKeys(page);
      EXPECT_TRUE(testing::MatchesGolden(
          "info_page" + std::to_string(page) + "_" + c.suffix + ".txt", shown));
      // Only Esc left the page: the three other keys each gave the error beep.
      std::vector<unsigned> tones;
      for (const pc::SoundChange& change : machine_.TakeSounds()) tones.push_back(change.hz);
      // One beep is two changes, 5000 Hz and then 0 for silence, so three refused keys make six
      // entries and Esc adds none.
      EXPECT_EQ(tones, (std::vector<unsigned>{5000, 0, 5000, 0, 5000, 0}));
    }
  }
}

TEST_F(InfoPagesTest, PagesKeepTheirColoursAndPageThreeLeavesTheFrameBelowItsRows) {
  settings[ScreenElement::KolorTla] = {14, 1};
  settings[ScreenElement::KolorTekstu] = {15, 4};
  settings[ScreenElement::KolorPodpowiedzi] = {0, 3};
  DrawFrame(true);
  const std::string frame = machine_.ScreenText();
  ShowWithStrayKeys(3);
  const std::string page = machine_.ScreenText();
  EXPECT_EQ(Row(page, 2), Row(frame, 2));
  for (int row = 14; row <= 24; ++row) EXPECT_EQ(Row(page, row), Row(frame, row)) << row;
  // 34 + 11 + 35 = 80 columns: the title is centred, with the odd spare column on its right.
  EXPECT_EQ(Row(page, 5), std::string(34, ' ') + "Tastopisarz" + std::string(35, ' '));
  EXPECT_EQ(Row(page, 10), std::string(23, ' ') + "autor programu:   Marek Klawiszek" + std::string(24, ' '));
  const std::string attributes = machine_.Attributes();
  // A cell is two hex digits, background before foreground, so the pair {14, 1} reads "1e" and
  // {15, 4} reads "4f".
  const auto whole_row = [](const char* attribute) {
    std::string row;
    for (int i = 0; i < 80; ++i) row += attribute;
    return row;
  };
  EXPECT_EQ(Row(attributes, 1), whole_row("1e"));  // the title in the KolorTla pair
  for (int row = 3; row <= 13; ++row) EXPECT_EQ(Row(attributes, row), whole_row("4f")) << row;
  EXPECT_NE(Row(page, 25).find("Esc  -  menu"), std::string::npos);
}

TEST(InfoPagesMenuTest, TheInformationMenuOpensItsPages) {
  struct Case {
    int item;
    const char* title;
  };
  for (const Case& c : {Case{1, "O korzystaniu z programu"}, Case{2, "O konfigurowaniu programu"},
                        Case{3, "Informacje o programie"}}) {
    SCOPED_TRACE(c.item);
    testing::TempDir dir;
    testing::InstallProgramFiles(dir);
    pc::ScriptedMachine machine(testing::MachineIn(dir));
    const testing::RunResult run = testing::RunScript(machine, [&](pc::ScriptedMachine& m) {
      testing::PassIntro(m);
      for (int i = 0; i < 3; ++i) m.Press("Right");
      m.Press("Down");
      // The first Down reaches item 1 and each further one goes an item lower: item 3 takes 1 + 2
      // = 3 presses.
      for (int i = 1; i < c.item; ++i) m.Press("Down");
      m.Press("Enter");
    });
    EXPECT_FALSE(run.exit_code);
    EXPECT_NE(Row(run.screen, 1).find(c.title), std::string::npos) << run.screen;
  }
}

}  // namespace
}  // namespace tasto
