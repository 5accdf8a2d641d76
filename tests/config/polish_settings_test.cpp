#include "config/polish_settings.h"

#include <string>

#include <gtest/gtest.h>

#include "config/screen_support.h"
#include "input/polish_font.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "support/harness.h"

namespace tasto::testing {
namespace {

class PolishSettingsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    RestoreTextMode();  // the card's own font, also between the cases of a table
    DrawFrame(true);
  }
  // Opens the screen with mode in force (the font loaded for the software font).
  bool Run(PolishMode mode, std::string_view chords) {
    settings.polishMode = mode;
    if (mode == PolishMode::kSoftwareFont) LoadPolishFont();
    return RunScreen(machine_, chords, PolishSettingsScreen);
  }
  bool PolishFontLoaded() const { return machine_.CharacterGenerator().UnicodeOf(134) == u'ą'; }
};

TEST_F(PolishSettingsTest, OpensInPlainLettersWithMarkAndHighlightOnThatItem) {
  EXPECT_FALSE(Run(PolishMode::kPlainLetters, ""));
  EXPECT_TRUE(MatchesGolden("polish_settings_open.txt", ScreenAndAttributes(machine_)));
}

TEST_F(PolishSettingsTest, TheMarkStaysOnTheModeInForceWhileTheHighlightMoves) {
  EXPECT_FALSE(Run(PolishMode::kSoftwareFont, "Up"));
  const pc::TextScreen& screen = machine_.Screen();
  const std::uint8_t plain = settings[ScreenElement::KolorMenu].Attribute();
  const std::uint8_t lit = settings[ScreenElement::KolorBelki].Attribute();
  // Item 1 (software font) keeps the mark, item 3 carries the highlight.
  EXPECT_EQ(screen.At(18, 15).ch, 251);
  EXPECT_EQ(screen.At(18, 15).attr, plain);
  EXPECT_EQ(screen.At(18, 17).ch, ' ');
  for (int column = 17; column <= 64; ++column) {
    EXPECT_EQ(screen.At(column, 17).attr, lit) << column;
    EXPECT_EQ(screen.At(column, 15).attr, plain) << column;
  }
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Row(), 25);
}

TEST_F(PolishSettingsTest, EnterAppliesTheHighlightedModeAndEscChangesNothing) {
  struct Case {
    PolishMode start;
    std::string_view chords;
    PolishMode expected;
    bool font_loaded;
  };
  const Case cases[] = {
      {PolishMode::kPlainLetters,     "Up Up Enter",     PolishMode::kSoftwareFont,     true},
      {PolishMode::kPlainLetters,     "Down Enter",      PolishMode::kSoftwareFont,     true},
      {PolishMode::kPlainLetters,     "Up Enter",        PolishMode::kHerculesHardware, false},
      {PolishMode::kSoftwareFont,     "Down Down Enter", PolishMode::kPlainLetters,     false},
      {PolishMode::kSoftwareFont,     "Up Enter",        PolishMode::kPlainLetters,     false},
      {PolishMode::kSoftwareFont,     "Down Enter",      PolishMode::kHerculesHardware, false},
      {PolishMode::kSoftwareFont,     "Enter",           PolishMode::kSoftwareFont,     true},
      {PolishMode::kHerculesHardware, "Up Enter",        PolishMode::kSoftwareFont,     true},
      {PolishMode::kSoftwareFont,     "Down Down Esc",   PolishMode::kSoftwareFont,     true},
      {PolishMode::kPlainLetters,     "Up Up Esc",       PolishMode::kPlainLetters,     false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Colours the standard set does not have, to see that no choice touches them.
    for (int i = 0; i < kScreenElementCount; ++i) settings.colours[i] = MonoColours[i];
    const Settings before = settings;
    EXPECT_TRUE(Run(c.start, c.chords)) << c.chords;
    EXPECT_EQ(settings.polishMode, c.expected) << c.chords;
    EXPECT_EQ(PolishFontLoaded(), c.font_loaded) << c.chords;
    EXPECT_EQ(settings.colours, before.colours) << c.chords;
  }
}

TEST_F(PolishSettingsTest, SettingTheTextModeAgainClearsTheScreen) {
  struct Case {
    PolishMode start;
    std::string_view chords;
    bool cleared;
  };
  const Case cases[] = {
      {PolishMode::kPlainLetters, "Enter", true},      // chosen again: the mode is set again
      {PolishMode::kPlainLetters, "Up Enter", true},   // Hercules hardware
      {PolishMode::kPlainLetters, "Down Enter", false},  // the font is loaded over the screen
      {PolishMode::kPlainLetters, "Esc", false},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_TRUE(Run(c.start, c.chords)) << c.chords;
    const std::string title = Row(machine_.ScreenText(), 12);
    EXPECT_EQ(title.find("KONFIGURACJA") == std::string::npos, c.cleared) << c.chords << title;
  }
}

TEST_F(PolishSettingsTest, OtherKeysBeep) {
  machine_.TakeSounds();
  EXPECT_TRUE(Run(PolishMode::kPlainLetters, "Space Left Right h p F1 Esc"));
  EXPECT_TRUE(AreBeeps(machine_.TakeSounds(), 6));
  EXPECT_EQ(settings.polishMode, PolishMode::kPlainLetters);
}

// What the item "Zainstalowane sprzętowo" shows after each choice, drawn again by the next
// opening of the screen: the letter ę comes through the card's font at the code the mode
// gives it.
TEST(PolishSettingsCardTest, EveryTextDrawnAfterAChoiceFollowsTheMode) {
  struct Case {
    pc::DisplayCard card;
    std::string_view chords;  // from plain letters
    std::string_view shown;
  };
  const Case cases[] = {
      {pc::DisplayCard::kVga,      "Down Enter", "Zainstalowane sprzętowo"},  // Polish font
      {pc::DisplayCard::kVga,      "Up Enter",   "Zainstalowane sprz\u0192towo"},  // CP437 at 159
      {pc::DisplayCard::kVga,      "Enter",      "Zainstalowane sprzetowo"},
      {pc::DisplayCard::kHercules, "Up Enter",   "Zainstalowane sprzętowo"},  // the card's own
      {pc::DisplayCard::kHercules, "Enter",      "Zainstalowane sprzetowo"},
  };
  for (const Case& c : cases) {
    pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.card = c.card});
    RunScope run(machine);
    PrepareFrame();
    DrawFrame(true);
    EXPECT_TRUE(RunScreen(machine, c.chords, PolishSettingsScreen));
    DrawFrame(true);
    EXPECT_FALSE(RunScreen(machine, "", PolishSettingsScreen));
    const std::string item = Row(machine.ScreenText(), 16);
    EXPECT_NE(item.find(c.shown), std::string::npos) << c.chords << '\n' << item;
  }
}

}  // namespace
}  // namespace tasto::testing
