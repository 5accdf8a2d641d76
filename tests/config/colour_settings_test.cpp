#include "config/colour_settings.h"

#include <string>

#include <gtest/gtest.h>

#include "config/screen_support.h"
#include "input/polish_font.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "support/harness.h"

namespace tasto::testing {
namespace {

using E = ScreenElement;

class ColourSettingsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    DrawFrame(true);
  }
  bool Run(std::string_view chords) { return RunScreen(machine_, chords, ColourSettingsScreen); }
  std::uint8_t AttributeAt(int column, int row) const { return machine_.Screen().At(column, row).attr; }
};

TEST_F(ColourSettingsTest, OpensOnTheFirstGroupWithItsPreview) {
  EXPECT_FALSE(Run(""));
  EXPECT_TRUE(MatchesGolden("colour_settings_open.txt", ScreenAndAttributes(machine_)));
}

// The screen after a change in each group, still open; every golden file shows the moved
// marks, the active column's header and the preview in the working colours.
TEST_F(ColourSettingsTest, ShowsEachGroupAfterAChange) {
  struct Case {
    std::string_view golden;
    std::string_view chords;
  };
  const Case cases[] = {
      // the hint bar's element: foreground black to light grey
      {"colour_settings_group1.txt", "Right Down Right Down Down Down Down Down Down Down"},
      // the menu's background green to cyan
      {"colour_settings_group2.txt", "Down Right Right Right Down"},
      // the information texts' foreground light green to magenta
      {"colour_settings_group3.txt", "Down Down Right Right Up Up Up Up Up"},
      // the key to press: background blue to black, the J lit in it
      {"colour_settings_group4.txt", "Down Down Down Right Down Down Down Right Right Up"},
      // the arrow under a wrong letter: background black to red
      {"colour_settings_group5.txt", "Up Right Down Down Right Right Up Up Up Up"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(Run(c.chords)) << c.chords;
    EXPECT_TRUE(MatchesGolden(std::string(c.golden), ScreenAndAttributes(machine_))) << c.chords;
  }
}

TEST_F(ColourSettingsTest, EscAfterAnyChangesOrEnterAfterNoneKeepsThePairsAndRepaintsTheFrame) {
  const std::string_view cases[] = {
      "Enter",
      "Right Right Up Down Down Up Enter",
      "Esc",
      "Right Right Up Up Right Down Esc",
      "m Esc",
      "Down Down Down Right Down Down Down Right Up Esc",  // the keyboard group previewed
      "Down Down Down m Right Right Right Down Up Up Esc",
      "Up Right Down Down m Right Up Left Left Down Esc",
  };
  for (std::string_view chords : cases) {
    SetUp();
    const Settings before = settings;
    EXPECT_TRUE(Run(chords)) << chords;
    EXPECT_EQ(settings, before) << chords;
    EXPECT_TRUE(MatchesGolden("colour_settings_closed_standard.txt", ScreenAndAttributes(machine_)))
        << chords;
  }
}

// The keyboard picture draws in the colours of Settings, so the keyboard group's preview puts
// its working pairs there while the screen is open; Esc puts the old ones back.
TEST_F(ColourSettingsTest, TheKeyboardPreviewWorksInSettingsUntilEscPutsThePairsBack) {
  Settings after_change{}, after_mono{};
  for (std::string_view chord : {"Down", "Down", "Down", "Right", "Down", "Down", "Right", "Up",
                                 "Right", "Down"})
    machine_.Press(chord);
  machine_.At([&] { after_change = settings; });
  machine_.Press("LShift+m");
  machine_.At([&] { after_mono = settings; });
  EXPECT_TRUE(Run("Esc"));
  EXPECT_EQ(settings, StandardSettings());

  Settings expected = StandardSettings();
  expected[E::KolorLiniiDzielacejKlawiatureNaPrzydzielonePalcomFragmenty] = {9, 1};
  EXPECT_EQ(after_change, expected);
  for (const ScreenElementInfo& info : kScreenElements) {
    const bool keyboard = info.element >= E::KolorKlawiszy && info.element <= E::KolorBlednieNacisnietegoKlawisza;
    EXPECT_EQ(after_mono[info.element], keyboard ? info.mono : info.standard) << info.stem;
  }
}

// The letter of the J key in the keyboard preview: unlit in the keys' pair, lit as the key to
// press or as a wrongly pressed key when that element is current, always in the working pair.
TEST_F(ColourSettingsTest, TheKeyboardPreviewShowsTheJKeyInTheCurrentElementsPair) {
  struct Case {
    std::string_view chords;
    ColourPair shown;
  };
  const Case cases[] = {
      {"Down Down Down",                                 {2, 0}},
      {"Down Down Down Right Right Up",                  {1, 0}},
      {"Down Down Down Right Down Right Down",           {2, 0}},  // the base-key outline
      {"Down Down Down Right Up Up Right Right Down",     {11, 2}},
      {"Down Down Down Right Up Right Right Down",        {11, 5}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(Run(c.chords)) << c.chords;
    EXPECT_EQ(machine_.Screen().At(45, 7).ch, 'J') << c.chords;
    EXPECT_EQ(AttributeAt(45, 7), c.shown.Attribute()) << c.chords;
  }
}

TEST_F(ColourSettingsTest, EnterPutsTheWorkingPairsIntoSettings) {
  struct Case {
    std::string_view chords;
    E element;
    ColourPair expected;
  };
  const Case cases[] = {
      {"Enter",                               E::KolorTla,       {2, 0}},
      {"Right Right Up Enter",                E::KolorTla,       {1, 0}},
      {"Left Left Down Enter",                E::KolorTla,       {3, 0}},   // 1 wraps to 4 and 3
      {"Left Down Enter",                     E::KolorTla,       {2, 1}},
      {"Right Down Right Up Enter",           E::KolorPodpowiedzi, {15, 2}},  // 0 wraps to 15
      {"Left Up Up Down Down Down Enter",     E::KolorTla,       {2, 1}},   // 0 to 7, 7 to 0
      {"Right Right Down Down Down Down Down Down Down Down Down Down Down Down Down Down Enter",
                                              E::KolorTla,       {0, 0}},   // 15 wraps to 0
      // One element: Up and Down in the element column keep it current.
      {"Down Down Right Up Down Up Right Down Enter", E::KolorTekstu, {11, 0}},
      {"Up Right Up Right Up Enter",          E::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere, {12, 0}},
      {"Up Right Down Down Down Right Down Enter", E::KolorTekstuDoPrzepisywaniaPodczasNauki, {11, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    Settings expected = settings;
    expected[c.element] = c.expected;
    EXPECT_TRUE(Run(c.chords)) << c.chords;
    EXPECT_EQ(settings, expected) << c.chords;
  }
}

TEST_F(ColourSettingsTest, EachGroupRemembersItsCurrentElementWhileOpen) {
  // Group 5's third element, then group 1, then back: a foreground change lands on it.
  EXPECT_TRUE(Run("Up Right Down Down Left Down Right Up Left Up Right Right Up Enter"));
  EXPECT_EQ(settings[E::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere], (ColourPair{12, 0}));
  EXPECT_EQ(settings[E::KolorTekstuDoPrzepisywaniaPodczasNauki], (ColourPair{10, 0}));
  // On the screen too: back in group 5 its third element is lit, with its marks.
  SetUp();
  EXPECT_FALSE(Run("Up Right Down Down Left Down Up"));
  const std::uint8_t lit = settings[E::KolorBelki].Attribute();
  const std::uint8_t plain = settings[E::KolorMenu].Attribute();
  EXPECT_EQ(AttributeAt(3, 20), lit);
  EXPECT_EQ(AttributeAt(3, 18), plain);
  EXPECT_EQ(machine_.Screen().At(68, 7 + 13).ch, 175);
  EXPECT_EQ(machine_.Screen().At(72, 7 + 13).ch, 174);
  EXPECT_EQ(machine_.Screen().At(68, 7 + 10).ch, ' ');
}

TEST_F(ColourSettingsTest, MonoChangesTheWorkingPairsThePreviewAtOnceAndSettingsOnEnter) {
  EXPECT_FALSE(Run("m"));
  EXPECT_EQ(settings, StandardSettings());
  EXPECT_EQ(AttributeAt(42, 3), (ColourPair{15, 0}.Attribute()));  // KolorTla in mono
  EXPECT_EQ(AttributeAt(35, 5), (ColourPair{15, 0}.Attribute()));
  EXPECT_EQ(machine_.Screen().At(68, 7 + 15).ch, 175);  // the marks moved to white on black
  EXPECT_EQ(machine_.Screen().At(74, 7 + 0).ch, 175);
  EXPECT_EQ(machine_.Screen().At(68, 7 + 2).ch, ' ');

  SetUp();
  EXPECT_TRUE(Run("Right Right Up LShift+m Enter"));
  EXPECT_EQ(settings.colours, MonoColours);
  for (const ColourPair& pair : settings.colours) {
    EXPECT_TRUE(pair.znaki == 0 || pair.znaki == 15);
    EXPECT_TRUE(pair.tlo == 0 || pair.tlo == 7);
  }
}

TEST_F(ColourSettingsTest, TheScreensOwnLookKeepsTheOldMenuColoursUntilEnter) {
  // The menu's foreground and the highlight's background changed while open.
  EXPECT_FALSE(Run("Down Right Right Up Left Down Right Right Down"));
  const std::uint8_t plain = StandardSettings()[E::KolorMenu].Attribute();
  const std::uint8_t lit = StandardSettings()[E::KolorBelki].Attribute();
  EXPECT_EQ(AttributeAt(2, 9), plain);   // group box
  EXPECT_EQ(AttributeAt(3, 10), lit);    // the current group
  EXPECT_EQ(AttributeAt(3, 19), lit);    // the current element
  EXPECT_EQ(AttributeAt(73, 5), lit);    // the active header
  // The preview's highlight bar shows the new pair: light grey... on blue.
  EXPECT_EQ(AttributeAt(35, 5), (ColourPair{15, 1}.Attribute()));
  EXPECT_EQ(AttributeAt(34, 7), (ColourPair{14, 2}.Attribute()));
}

TEST_F(ColourSettingsTest, OtherKeysBeep) {
  machine_.TakeSounds();
  EXPECT_TRUE(Run("x Space Tab F1 Del Esc"));
  EXPECT_TRUE(AreBeeps(machine_.TakeSounds(), 5));
  EXPECT_EQ(settings, StandardSettings());
}

TEST_F(ColourSettingsTest, TheLetterLFollowsThePolishMode) {
  struct Case {
    PolishMode mode;
    std::string_view header, title;
  };
  const Case cases[] = {
      {PolishMode::kPlainLetters, "  tlo   ", " Przyklad "},
      {PolishMode::kSoftwareFont, "  tło   ", " Przykład "},
  };
  for (const Case& c : cases) {
    SetUp();
    settings.polishMode = c.mode;
    if (c.mode == PolishMode::kSoftwareFont) LoadPolishFont();
    EXPECT_FALSE(Run(""));
    const std::string screen = machine_.ScreenText();
    EXPECT_NE(Row(screen, 5).find(c.header), std::string::npos) << Row(screen, 5);
    EXPECT_NE(Row(screen, 3).find(c.title), std::string::npos) << Row(screen, 3);
  }
}

}  // namespace
}  // namespace tasto::testing
