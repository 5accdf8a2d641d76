/*
 * Checks the screen helpers on a simulated machine: converting Polish letters, drawing the frame
 * and hint bar, beeping and reading keys. Conversion and beeping depend on the global settings,
 * which tests change freely because the fixture restores the standard ones before each test. The
 * drawing tests start from a full frame, then compare cells, attributes or whole rows with what
 * the helpers should leave.
 */
#include "screen/screen.h"

#include "app/replay_script.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

// Needs no members of its own; the base supplies the reset of the settings that ConvertChar reads.
class ConvertCharTest : public testing::ProgramFixture {};
class ConvertTextTest : public testing::ProgramFixture {};

using namespace text::literals;

struct ConversionCase {
  std::uint8_t code;
  std::uint8_t plain, font, hercules;
};

TEST_F(ConvertCharTest, FollowsTheTableOfEachMode) {
  // Code 134 becomes 'a' as a plain letter, stays 134 with the software font and becomes 155 for
  // Hercules. Plain mode loses information: 166 and 167 both give 'z'.
  const ConversionCase cases[] = {
      {134, 'a', 134, 155}, {141, 'c', 141, 157}, {145, 'e', 145, 159}, {146, 'l', 146, 166},
      {164, 'n', 164, 167}, {162, 'o', 162, 162}, {158, 's', 158, 158}, {166, 'z', 166, 169},
      {167, 'z', 167, 170}, {143, 'A', 143, 239}, {149, 'C', 149, 240}, {144, 'E', 144, 244},
      {156, 'L', 156, 156}, {165, 'N', 165, 245}, {163, 'O', 163, 248}, {152, 'S', 152, 251},
      {160, 'Z', 160, 252}, {161, 'Z', 161, 254},
      // everything else passes in every mode
      {130, 130, 130, 130}, {133, 133, 133, 133}, {168, 168, 168, 168}, {196, 196, 196, 196},
      {219, 219, 219, 219}, {24, 24, 24, 24}, {'a', 'a', 'a', 'a'},
  };
  for (const ConversionCase& c : cases) {
    settings.polishMode = PolishMode::kPlainLetters;
    EXPECT_EQ(ConvertChar(c.code), c.plain) << int(c.code);
    settings.polishMode = PolishMode::kSoftwareFont;
    EXPECT_EQ(ConvertChar(c.code), c.font) << int(c.code);
    settings.polishMode = PolishMode::kHerculesHardware;
    EXPECT_EQ(ConvertChar(c.code), c.hercules) << int(c.code);
  }
}

TEST_F(ConvertTextTest, ConvertsAFreshCopyInTheCurrentMode) {
  settings.polishMode = PolishMode::kPlainLetters;
  const std::string_view original = "Zapisz konfigurację"_mz;
  EXPECT_EQ(ConvertText(original), "Zapisz konfiguracje");
  EXPECT_EQ(ConvertText("Dźwięk Żółw"_mz), "Dzwiek Zolw");
  EXPECT_EQ(original, "Zapisz konfigurację"_mz);
  EXPECT_EQ(ConvertText(""), "");
  settings.polishMode = PolishMode::kHerculesHardware;
  // These are the Hercules codes 166, 162, 158 and 156; only the first differs from its input,
  // which was 146.
  EXPECT_EQ(ConvertText("łóśŁ"_mz), "\xA6\xA2\x9E\x9C");
}

TEST(ColourPair, GivesBackgroundTimesSixteenPlusForeground) {
  // The foreground comes first in the pair: 7 * 16 + 15 = 127, while the reverse order would give
  // 247.
  EXPECT_EQ((ColourPair{15, 7}.Attribute()), 127);
  EXPECT_EQ((ColourPair{0, 0}.Attribute()), 0);
}

class ScreenHelpersTest : public testing::ProgramFixture {};

TEST_F(ScreenHelpersTest, FullFrameBuildsTheHintBarWithoutScrolling) {
  DrawFrame(true);
  EXPECT_TRUE(testing::MatchesGolden("frame_full.txt", machine_.ScreenText()));
  EXPECT_TRUE(testing::MatchesGolden("frame_full.attrs", machine_.Attributes()));
  const pc::TextScreen& screen = machine_.Screen();
  EXPECT_EQ(screen.At(1, 25), (pc::Cell{219, 0x02}));  // the block in the bar's background colour
  // Column 80 is included: filling the last cell of the last row is what would normally scroll a
  // text screen, and rows 24 and 1 below would show it.
  for (int column = 2; column <= 80; ++column) EXPECT_EQ(screen.At(column, 25), (pc::Cell{' ', 0x20}));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.At(column, 24), (pc::Cell{' ', 0x02}));
  EXPECT_EQ(screen.At(33, 1).ch, 'T');  // the title, not scrolled away
  EXPECT_EQ(screen.Attribute(), 0x02);
}

TEST_F(ScreenHelpersTest, BodyRedrawKeepsRowsOneAndTwentyFive) {
  DrawFrame(true);
  GoTo(1, 1);
  Write("menu bar");
  ShowHint("hint");
  // Marks every row between the menu bar and the hint bar.
  for (int row = 2; row <= 24; ++row) {
    GoTo(5, row);
    Write("pull-down");
  }
  DrawFrame(false);
  // Taken before the full redraw below, so that the two checks see what the body redraw left in
  // rows 1 and 25.
  const std::string screen = machine_.ScreenText();
  EXPECT_EQ(testing::Row(screen, 1).substr(0, 8), "menu bar");
  // The length counts bytes: the block takes three in UTF-8 and "hint " five, eight in all.
  EXPECT_EQ(testing::Row(screen, 25).substr(0, 8), "█hint ");
  DrawFrame(true);
  for (int row = 2; row <= 24; ++row)
    EXPECT_EQ(testing::Row(screen, row).find("pull-down"), std::string::npos) << row;
}

TEST_F(ScreenHelpersTest, HintsFillColumnsTwoToSeventyNine) {
  DrawFrame(true);
  // The longest hint that fits: 78 characters end in column 79, and column 80 stays blank.
  ShowHint(std::string(78, 'x'));
  std::string row = testing::Row(machine_.ScreenText(), 25);
  EXPECT_EQ(row, "█" + std::string(78, 'x') + " ");
  // Control codes show as arrows, one cell each. The hint takes 7 cells, so 78 - 7 = 71 spaces
  // must wipe the rest of the longer hint before it.
  ShowHint("\x1B\x18\x19\x1A ok");
  row = testing::Row(machine_.ScreenText(), 25);
  EXPECT_EQ(row, "█←↑↓→ ok" + std::string(71, ' ') + " ");
  ShowHint("");
  EXPECT_EQ(testing::Row(machine_.ScreenText(), 25), "█" + std::string(79, ' '));
  EXPECT_EQ(machine_.Screen().Row(), 25);
  EXPECT_EQ(machine_.Screen().Attribute(), 0x20);
}

TEST_F(ScreenHelpersTest, BeepIsShortAndSilentWhenSwitchedOff) {
  Beep();
  EXPECT_EQ(app::FormatSounds(machine_.TakeSounds()), "t=0 5000\nt=10 off\n");
  settings.DzwiekBledu = false;
  // Read after the first beep, which itself moves the clock on; a beep that is switched off must
  // not take any time either.
  const std::uint64_t before = machine_.NowMs();
  Beep();
  EXPECT_TRUE(machine_.TakeSounds().empty());
  EXPECT_EQ(machine_.NowMs(), before);
}

TEST_F(ScreenHelpersTest, ReadKeyCodeGivesCharacterTwiceOrZeroAndTheScanCode) {
  machine_.Press("Enter");
  machine_.Press("Esc");
  machine_.Press("Up");
  machine_.Press("Left");
  machine_.Press("Del");
  machine_.Press("q");
  // Keys with a character give it in both fields, such as 13 and 13 for Enter. Arrows and Del have
  // none, so ch is 0 and only the scan code tells them apart, 72 for Up and 75 for Left.
  const std::pair<int, int> expected[] = {{13, 13}, {27, 27}, {0, 72}, {0, 75}, {0, 83}, {'q', 'q'}};
  for (const auto& [ch, code] : expected) {
    const KeyCode got = ReadKeyCode();
    EXPECT_EQ(got.ch, ch);
    EXPECT_EQ(got.code, code);
  }
}

}  // namespace
}  // namespace tasto
