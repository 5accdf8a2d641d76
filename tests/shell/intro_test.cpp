#include "shell/intro.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "input/polish_font.h"
#include "pc/machine.h"
#include "shell/intro_text.h"
#include "shell/program.h"
#include "shell/program_state.h"
#include "shell/screen.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;
using testing::Row;

// ---- The stored texts --------------------------------------------------------------------

TEST(IntroTextTest, EveryBlockHasItsLengthAndUnscramblesToItsPieces) {
  for (int block = 1; block <= intro_text::kBlockCount; ++block) {
    std::string plain;
    for (const intro_text::Piece& piece : intro_text::kPieces)
      if (piece.block == block) plain += piece.text;
    // The screens read up to character 255 of every block but the last, which ends with
    // the piece at 167..181.
    EXPECT_EQ(plain.size(), block == 34 ? 181u : 255u) << "block " << block;
    EXPECT_EQ(intro_text::StoredBlock(block).size(), plain.size()) << "block " << block;
    EXPECT_NE(intro_text::StoredBlock(block), plain) << "block " << block << " is stored plain";
    EXPECT_EQ(intro_text::UnscrambleBlock(block), plain) << "block " << block;
  }
}

TEST(IntroTextTest, TheScreensNameOnlyRunsOfWholePieces) {
  struct Case {
    int block;
    std::size_t start, length;
    bool run;
  };
  for (const Case& c : std::vector<Case>{
           {1, 1, 1, true},      // the decoration
           {16, 5, 72, true},    // a row of screen 3 that holds the subtitle of row 4 ...
           {16, 13, 27, true},   // ... which is a piece of its own
           {20, 199, 57, true},  // a hint whose first piece is another hint's
           {20, 199, 28, true},
           {34, 152, 13, true},  // the two pieces around the literal share a character
           {34, 164, 3, true},
           {16, 5, 71, false},   // one short
           {4, 61, 56, false},   // one late
           {4, 60, 0, false},
       }) {
    EXPECT_EQ(intro_text::IsPieceRun(c.block, c.start, c.length), c.run)
        << c.block << ":" << c.start << "+" << c.length;
  }
}

TEST(IntroTextTest, TheCreditsAndTheBackgroundTextAreUnscrambledAtStart) {
  UnscrambleCreditsText();
  EXPECT_EQ(CreditsText().size(), 52u);
  EXPECT_EQ(CreditsPiece(1), "Marek Klawiszek"_mz);
  EXPECT_EQ(CreditsPiece(2), "Pracownia Oprogramowania"_mz);
  EXPECT_EQ(CreditsPiece(3), "Łódź, 1995 r."_mz);
  PrepareFrame();
  EXPECT_EQ(BackgroundText(), "Tastopisarz: ucz się pisać szybciej"_mz);
}

// ---- The presentation on its own -----------------------------------------------------------

// Plays the introduction as start-up does (the two start-up lines on the screen, the credits
// unscrambled, the generator seeded) on the fixture's machine, in the software-font mode so
// that the screens show their Polish letters.
class IntroTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    settings.polishMode = PolishMode::kSoftwareFont;
    LoadPolishFont();
    UnscrambleCreditsText();
    randomGenerator.seed(1);
  }
  // Plays the introduction; true when it returned, false when it ended the program.
  bool Play() {
    WriteLine("Tastopisarz 1.0");
    WriteLine("momencik...");
    try {
      PlayIntro();
      return true;
    } catch (const pc::ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
      return false;
    }
  }
  // Keeps the screen under name at the script's cursor (before any key laid there).
  void Shot(const std::string& name) {
    machine_.At([this, name] { shots_[name] = machine_.ScreenText(); });
  }
  std::map<std::string, std::string> shots_;
};

// Screens 0 to 5; with enter, the further screens that Enter opens on 3 and 4 as well.
void LayWalkThrough(pc::ScriptedMachine& m, bool enter,
                    const std::function<void(const std::string&)>& shot) {
  shot("welcome");
  m.Press("Space");
  shot("sheet");
  for (int page = 1; page <= 6; ++page) {
    m.Press("Space");
    m.Wait(120000);
    shot("page" + std::to_string(page));
  }
  m.Press("Space");
  shot("paragraphs");
  m.Press("Space");
  shot("method");
  m.Press(enter ? "Enter" : "Space");
  if (enter) {
    shot("method_more");
    m.Press("Space");
  }
  shot("program");
  m.Press(enter ? "Enter" : "Space");
  if (enter) {
    shot("program_more");
    m.Press("Space");
  }
  shot("closing");
  m.Press("Space");
}

TEST_F(IntroTest, SpaceAtEveryWaitPassesEveryScreenAndReturnsInSilence) {
  LayWalkThrough(machine_, false, [this](const std::string& name) { Shot(name); });
  ASSERT_TRUE(Play());
  EXPECT_TRUE(machine_.TakeSounds().empty());
  for (const char* name : {"welcome", "sheet", "page1", "page2", "page3", "page4", "page5",
                           "page6", "paragraphs", "method", "program", "closing"}) {
    ASSERT_EQ(shots_.count(name), 1u) << name;
    EXPECT_TRUE(testing::MatchesGolden(std::string("intro_") + name + ".txt", shots_[name]));
  }
  // The presentation leaves its closing screen in light grey on black.
  EXPECT_EQ(machine_.Screen().Attribute(), 0x07);
}

TEST_F(IntroTest, EnterOnTheThirdAndFourthScreensOpensTheirFurtherScreens) {
  LayWalkThrough(machine_, true, [this](const std::string& name) { Shot(name); });
  ASSERT_TRUE(Play());
  for (const char* name : {"method_more", "program_more"}) {
    ASSERT_EQ(shots_.count(name), 1u) << name;
    EXPECT_TRUE(testing::MatchesGolden(std::string("intro_") + name + ".txt", shots_[name]));
  }
  // The explanation screens after Enter follow the same screen 4 as after Space.
  EXPECT_TRUE(testing::MatchesGolden("intro_program.txt", shots_["program"]));
  // The heading of screen 3 stays black on light grey over its 49 columns, and so is the
  // hint, between the two blocks of the bar's ends.
  const auto cells = [](const char* attribute, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += attribute;
    return out;
  };
  const std::string attributes = machine_.Attributes();
  EXPECT_EQ(Row(attributes, 2), cells("07", 18) + cells("70", 49) + cells("07", 13));
  EXPECT_EQ(Row(attributes, 25), cells("07", 1) + cells("70", 78) + cells("07", 1));
}

}  // namespace
}  // namespace tasto
