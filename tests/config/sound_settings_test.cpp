/*
 * Drives the sound settings screen with scripted chords and checks the three switches, the cells
 * it draws and the beeps it makes. Each test works through the fixture: SetUp draws the frame, Run
 * feeds the chords and tells whether the screen returned, and the checks then read the settings or
 * the machine. Chords ending in Enter or Esc let the screen return; without them it stays open,
 * which is how its look is examined. Settings and sounds carry over from one run to the next
 * within a test, so loops call SetUp again and beeps are drained before they are counted.
 */
#include "config/sound_settings.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "config/screen_support.h"
#include "input/polish_font.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "support/harness.h"

namespace tasto::testing {
namespace {

class SoundSettingsTest : public ProgramFixture {
 protected:
  bool Run(std::string_view chords) { return RunScreen(machine_, chords, SoundSettingsScreen); }
  // Listed in the order of the items on the screen, so element 0 is the switch that item 1
  // toggles.
  std::array<bool, 3> Switches() const {
    return {settings.DzwiekBledu, settings.DzwiekNaukaStuk, settings.DzwiekNaukaBlad};
  }
  void SetUp() override {
    ProgramFixture::SetUp();
    // The screen opens on a frame that is already there, so it is drawn after the base has set up
    // the machine.
    DrawFrame(true);
  }
};

TEST_F(SoundSettingsTest, OpensOnTheFrameWithMarksOfTheSwitchesAndTheFirstItemLit) {
  // With one switch off, the golden file shows both a mark and a blank.
  settings.DzwiekNaukaStuk = false;
  EXPECT_FALSE(Run(""));
  EXPECT_TRUE(MatchesGolden("sound_settings_open.txt", ScreenAndAttributes(machine_)));
}

TEST_F(SoundSettingsTest, SpaceTogglesTheCurrentItemAndEnterKeepsTheMarks) {
  struct Case {
    std::string_view chords;
    std::array<bool, 3> expected;
  };
  const Case cases[] = {
      {"Space Enter",                        {false, true, true}},
      {"Space Space Enter",                  {true, true, true}},
      {"Down Space Enter",                   {true, false, true}},
      {"Up Space Enter",                     {true, true, false}},   // 1 wraps to 3
      {"Down Down Down Space Enter",         {false, true, true}},   // 3 wraps to 1
      {"Space Down Space Down Space Enter",  {false, false, false}},
      {"Space Down Space Down Space Esc",    {true, true, true}},
      {"Space Down Down Space Space Esc",    {true, true, true}},
  };
  for (const Case& c : cases) {
    // Without a fresh start the first switch, cleared by "Space Enter", would still be off in the
    // next case, and its two toggles would end at false instead of true.
    SetUp();
    EXPECT_TRUE(Run(c.chords)) << c.chords;
    EXPECT_EQ(Switches(), c.expected) << c.chords;
  }
}

TEST_F(SoundSettingsTest, AToggleRedrawsTheItemLitWithItsNewMark) {
  EXPECT_FALSE(Run("Down Space"));
  // Items 1 and 2 have their marks in column 13, on rows 15 and 16. Down then Space cleared the
  // second, so a lit blank is expected here.
  const pc::Cell mark = machine_.Screen().At(13, 16);
  EXPECT_EQ(mark.ch, ' ');
  EXPECT_EQ(mark.attr, settings[ScreenElement::KolorBelki].Attribute());
  EXPECT_EQ(machine_.Screen().At(13, 15).ch, 251);  // item 1 plain, still on
  EXPECT_EQ(machine_.Screen().At(13, 15).attr, settings[ScreenElement::KolorMenu].Attribute());
  EXPECT_EQ(machine_.Screen().Column(), 1);
  EXPECT_EQ(machine_.Screen().Row(), 25);
}

TEST_F(SoundSettingsTest, OtherKeysBeepAndChangeNothing) {
  machine_.TakeSounds();
  // 'h' is the character of the scan code of Up, Left and F1 are extended keys the screen
  // does not take.
  EXPECT_TRUE(Run("h Left F1 Tab Space Esc"));
  // The four are h, Left, F1 and Tab. Space is accepted and toggles a mark, but Esc drops that
  // change, so the switches stay on.
  EXPECT_TRUE(AreBeeps(machine_.TakeSounds(), 4));
  EXPECT_EQ(Switches(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(SoundSettingsTest, ErrorBeepSwitchedOffIsSilentAtOnceAlsoOnTheNextOpening) {
  EXPECT_TRUE(Run("Space Enter"));
  machine_.TakeSounds();
  // Runs on the settings the first run kept; with the error beep still on, x and Left would give
  // two beeps.
  EXPECT_TRUE(Run("x Left Esc"));
  EXPECT_TRUE(AreBeeps(machine_.TakeSounds(), 0));
  EXPECT_EQ(machine_.Screen().At(13, 15).ch, ' ');
}

TEST_F(SoundSettingsTest, PolishLettersFollowTheMode) {
  struct Case {
    PolishMode mode;
    std::string_view title;
  };
  const Case cases[] = {
      {PolishMode::kPlainLetters, "KONFIGURACJA  -  Dzwiek"},
      {PolishMode::kSoftwareFont, "KONFIGURACJA  -  Dźwięk"},
  };
  for (const Case& c : cases) {
    SetUp();
    // Set after SetUp, which would otherwise put the starting settings back over the mode.
    settings.polishMode = c.mode;
    if (c.mode == PolishMode::kSoftwareFont) LoadPolishFont();
    EXPECT_FALSE(Run(""));
    const std::string screen = machine_.ScreenText();
    EXPECT_NE(Row(screen, 12).find(c.title), std::string::npos) << Row(screen, 12);
    EXPECT_NE(Row(screen, 25).find(c.mode == PolishMode::kSoftwareFont ? "przesuń" : "przesun"),
              std::string::npos)
        << Row(screen, 25);
  }
}

}  // namespace
}  // namespace tasto::testing
