#include "info/credits.h"
#include "shell/intro.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "input/polish_font.h"
#include "pc/machine.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/intro_text.h"
#include "shell/program.h"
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

// Wording rules of the texts, read as one UTF-8 text: a relative clause after a noun takes
// "który", not "jaki" ("the key that", not "the key of the kind that"); the levels name
// their lessons in one form; the 6 key is the left index finger's, as lesson 20 and the
// keyboard picture's zones have it.
TEST(IntroTextTest, TheTextsKeepTheirWordingRules) {
  std::string all;
  for (const intro_text::Piece& piece : intro_text::kPieces) all += text::MazoviaToUtf8(piece.text);
  for (const char* relative : {", jaki ", ", jaka ", ", jakie ", ", jakich "})
    EXPECT_EQ(all.find(relative), std::string::npos) << relative;
  EXPECT_NE(all.find("Poziom II (lekcje od 22 do 30)"), std::string::npos);
  EXPECT_NE(all.find("Poziom III (lekcje od 31 do 35)"), std::string::npos);
  const std::size_t left = all.find("lewy 4 R F V"), right = all.find(", prawy ", left);
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(right, std::string::npos);
  EXPECT_NE(all.substr(left, right - left).find(" 6"), std::string::npos) << all.substr(left, 80);
  EXPECT_EQ(all.find("6 Y H N"), std::string::npos);
}

class StartUpTexts : public testing::ProgramFixture {};

TEST_F(StartUpTexts, TheCreditsAndTheBackgroundTextAreUnscrambledAtStart) {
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
    run_.State().startAttribute = 0x07;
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
// With enter, Enter opens them, and Enter is also pressed (and must only beep) at the waits
// that take Space alone: the sheet's first, screen 2's, 3a's, 4a's and the closing one's.
void LayWalkThrough(pc::ScriptedMachine& m, bool enter,
                    const std::function<void(const std::string&)>& shot) {
  const auto space = [&m, enter] {
    if (enter) m.Press("Enter");
    m.Press("Space");
  };
  shot("welcome");
  m.Press("Space");
  shot("sheet");
  for (int page = 1; page <= 6; ++page) {
    if (page == 1) space(); else m.Press("Space");
    m.Wait(120000);
    shot("page" + std::to_string(page));
  }
  m.Press("Space");
  shot("paragraphs");
  space();
  shot("method");
  m.Press(enter ? "Enter" : "Space");
  if (enter) {
    shot("method_more");
    space();
  }
  shot("program");
  m.Press(enter ? "Enter" : "Space");
  if (enter) {
    shot("program_more");
    space();
  }
  shot("closing");
  space();
}

// The last character of a row that is not a blank.
char32_t LastCharacter(const std::string& row) {
  const std::size_t end = row.find_last_not_of(' ');
  if (end == std::string::npos) return U' ';
  std::size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(row[start]) & 0xC0) == 0x80) --start;
  std::size_t at = start;
  return text::DecodeUtf8(row, at).value_or(U'?');
}

// The speaker's changes as (hz) in order, and whether each tone lasted 10 ms.
std::vector<unsigned> Tones(pc::ScriptedMachine& machine, bool& all_ten_ms) {
  std::vector<unsigned> tones;
  all_ten_ms = true;
  const std::vector<pc::SoundChange> changes = machine.TakeSounds();
  for (std::size_t i = 0; i < changes.size(); ++i) {
    tones.push_back(changes[i].hz);
    if (changes[i].hz != 0 && (i + 1 == changes.size() || changes[i + 1].time_ms != changes[i].time_ms + 10))
      all_ten_ms = false;
  }
  return tones;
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

TEST_F(IntroTest, EnterOnTheThirdAndFourthScreensOpensTheirFurtherScreensAndElsewhereBeeps) {
  LayWalkThrough(machine_, true, [this](const std::string& name) { Shot(name); });
  ASSERT_TRUE(Play());
  // Five stray Enters, five error beeps of 5000 Hz for 10 ms; the screens stayed as they were.
  bool ten_ms = false;
  EXPECT_EQ(Tones(machine_, ten_ms), (std::vector<unsigned>{5000, 0, 5000, 0, 5000, 0, 5000, 0, 5000, 0}));
  EXPECT_TRUE(ten_ms);
  for (const char* name : {"sheet", "page1", "paragraphs", "closing"})
    EXPECT_TRUE(testing::MatchesGolden(std::string("intro_") + name + ".txt", shots_[name])) << name;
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

// The times (on the machine's clock) at which the cursor moves while a page is typed: one
// character a move. Samples every millisecond for span_ms from the script's cursor on.
void LayCursorWatch(pc::ScriptedMachine& m, std::uint64_t span_ms, std::vector<std::uint64_t>& moves) {
  auto last = std::make_shared<std::pair<int, int>>(0, 0);
  for (std::uint64_t t = 0; t < span_ms; ++t) {
    m.At([&m, &moves, last] {
      const std::pair<int, int> now{m.Screen().Column(), m.Screen().Row()};
      if (now != *last && last->first != 0) moves.push_back(m.NowMs());
      *last = now;
    });
    m.Wait(1);
  }
}

TEST_F(IntroTest, PagesOneAndSixTypeAtTheirBaseDelayOrThreeTimesIt) {
  struct Case {
    int page;
    std::uint64_t base_ms;
    std::size_t characters;  // typed on the page
    std::uint64_t span_ms;   // longer than the page can take
  };
  for (const Case& c : {Case{1, 80, 57 + 61 + 62 + 32, 60000}, Case{6, 10, 48 + 57 + 57 + 9 + 56 + 36, 9000}}) {
    SCOPED_TRACE(c.page);
    pc::ScriptedMachine machine;
    RunScope run(machine);
    run.State().randomGenerator.seed(1);
    UnscrambleCreditsText();
    std::vector<std::uint64_t> moves;
    machine.Press("Space");
    for (int page = 1; page < c.page; ++page) {
      machine.Press("Space");
      machine.Wait(120000);
    }
    // The Space that starts the page goes down at `start`; the first character comes at once.
    machine.SetPace(1);
    const std::uint64_t start = machine.CursorMs();
    machine.Press("Space");
    LayCursorWatch(machine, c.span_ms, moves);
    try {
      PlayIntro();
    } catch (const pc::ScriptExhausted&) {
    }
    moves.insert(moves.begin(), start);
    // Every character moves the cursor, and after the last one's pause the cursor goes to
    // the hint bar: one move more than characters, one pause between each two moves.
    ASSERT_EQ(moves.size(), c.characters + 1);
    std::map<std::uint64_t, int> pauses;
    for (std::size_t i = 1; i < moves.size(); ++i) ++pauses[moves[i] - moves[i - 1]];
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_GT(pauses[c.base_ms], 0);
    EXPECT_GT(pauses[3 * c.base_ms], 0);
    // Roughly one in page + 14 is slowed.
    EXPECT_LT(pauses[3 * c.base_ms] * 5, pauses[c.base_ms]);
  }
}

TEST_F(IntroTest, AKeyWhileAPageIsTypedBeepsAndLosesNoCharacter) {
  machine_.Press("Space");
  machine_.Press("Space");
  machine_.Wait(3000);  // page 1 is being typed
  machine_.Press("a");
  machine_.Press("Down");
  machine_.Wait(120000);
  Shot("page1");
  machine_.Press("Esc");
  EXPECT_FALSE(Play());
  bool ten_ms = false;
  EXPECT_EQ(Tones(machine_, ten_ms), (std::vector<unsigned>{5000, 0, 5000, 0}));
  EXPECT_TRUE(ten_ms);
  EXPECT_TRUE(testing::MatchesGolden("intro_page1.txt", shots_["page1"]));
}

// A Polish Hercules card shows its 18 letters at codes of its own (254 is its "Ż"): the
// ornament of the first screen must be none of them, in every mode.
TEST_F(IntroTest, TheDecorationIsNoLetterOfAPolishHerculesCard) {
  std::set<std::uint8_t> letters;
  settings.polishMode = PolishMode::kHerculesHardware;
  for (char letter : "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_mz) letters.insert(ConvertChar(static_cast<std::uint8_t>(letter)));
  ASSERT_EQ(letters.size(), 18u);
  for (PolishMode mode : {PolishMode::kPlainLetters, PolishMode::kSoftwareFont, PolishMode::kHerculesHardware}) {
    SCOPED_TRACE(static_cast<int>(mode));
    pc::ScriptedMachine machine;
    RunScope run(machine);
    UnscrambleCreditsText();
    run.State().settings.polishMode = mode;
    // Screen 0 shows the ornament twice after the greeting, once after the first paragraph
    // and six times after the second.
    const auto ornament = ConvertChar(static_cast<std::uint8_t>(intro_text::kPieces[0].text[0]));
    EXPECT_EQ(letters.count(ornament), 0u) << int{ornament};
    int shown = -1;
    machine.At([&machine, &shown, ornament] {
      shown = 0;
      for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) shown += machine.Screen().At(column, row).ch == ornament;
    });
    machine.Press("Space");
    WriteLine("Tastopisarz 1.0");
    WriteLine("momencik...");
    EXPECT_THROW(PlayIntro(), pc::ScriptExhausted);
    EXPECT_EQ(shown, 9);
  }
}

// The rows that the screens end early (a line break, or a fixed blank row below) close a
// phrase: no sentence runs on into a row of its own or across a blank row, and no word is
// broken with a hyphen.
TEST_F(IntroTest, RowsThatEndEarlyEndAPhrase) {
  LayWalkThrough(machine_, true, [this](const std::string& name) { Shot(name); });
  ASSERT_TRUE(Play());
  const std::map<std::string, std::string>& screens = shots_;
  const struct {
    const char* screen;
    std::vector<int> rows;
  } cases[] = {
      {"closing", {4, 6, 7, 8, 9, 11, 12, 23, 24}},
      {"program_more", {7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19}},
      {"method_more", {7, 12, 14, 15, 16, 17, 18, 19, 20, 21}},
      {"program", {12, 13, 21}},
      {"paragraphs", {5, 9, 12, 15, 18, 21}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(screens.count(c.screen), 1u) << c.screen;
    for (int row : c.rows) {
      const std::string line = Row(screens.at(c.screen), row);
      EXPECT_NE(std::u32string(U".,:;!?").find(LastCharacter(line)), std::u32string::npos)
          << c.screen << " row " << row << ": " << line;
    }
  }
}

// The typewriter's footers: a date in the form "DD. MM. YY r." that moves on from page to
// page, and a number that rises; the first letters are written in March, as the sheet's
// fourth letter counts two weeks since the first.
TEST_F(IntroTest, TheTypewriterFootersAreDatesInOrderAndRisingNumbers) {
  LayWalkThrough(machine_, true, [this](const std::string& name) { Shot(name); });
  ASSERT_TRUE(Play());
  const std::map<std::string, std::string>& screens = shots_;
  const std::regex footer(R"(^    ║   (\d\d)\. (\d\d)\. (\d\d) r\.  +Numer: (\d{3})   │ │ $)");
  int first_day = 0, last_day = 0, last_number = 0;
  for (int page = 1; page <= 6; ++page) {
    SCOPED_TRACE(page);
    const std::string row = Row(screens.at("page" + std::to_string(page)), 22);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(row, match, footer)) << row;
    const int day = std::stoi(match[1]), month = std::stoi(match[2]), number = std::stoi(match[4]);
    constexpr int kDaysIn1995[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= kDaysIn1995[month - 1]) << row;
    int day_of_year = day;
    for (int m = 1; m < month; ++m) day_of_year += kDaysIn1995[m - 1];
    EXPECT_GT(day_of_year, last_day);
    EXPECT_GT(number, last_number);
    if (page == 1) {
      EXPECT_EQ(month, 3);
      first_day = day_of_year;
    }
    if (page == 4) {
      EXPECT_EQ(day_of_year - first_day, 14);
    }
    last_day = day_of_year;
    last_number = number;
  }
}

TEST_F(IntroTest, EscOnTheFirstScreenOnlyGoesOn) {
  machine_.Press("Esc");
  EXPECT_THROW(Play(), pc::ScriptExhausted);  // waiting on the sheet
  EXPECT_TRUE(testing::MatchesGolden("intro_sheet.txt", machine_.ScreenText()));
}

// ---- Esc in the whole program ----------------------------------------------------------------

TEST(IntroEscTest, EscAfterTheFirstScreenEndsTheProgramAtOnce) {
  struct Case {
    const char* when;
    std::function<void(pc::ScriptedMachine&)> lay;
  };
  const std::vector<Case> cases = {
      {"while page 1 is typed",
       [](pc::ScriptedMachine& m) {
         m.Press("Space");
         m.Press("Space");
         m.Wait(5000);
         m.Press("Esc");
       }},
      {"in the pause after the first word of the count on page 3",
       [](pc::ScriptedMachine& m) {
         m.Press("Space");
         for (int page = 1; page <= 3; ++page) {
           m.Press("Space");
           if (page < 3) m.Wait(120000);
         }
         // "raz, " stands alone on row 16 for the 1000 ms pause: press Esc 300 ms into it.
         auto since = std::make_shared<std::uint64_t>(0);
         testing::PressWhen(m, [&m, since] {
           const std::string row = Row(m.ScreenText(), 16);
           if (row.find("raz, ") == std::string::npos || row.find("dwa") != std::string::npos) return false;
           if (*since == 0) *since = m.NowMs();
           return m.NowMs() - *since >= 300;
         }, "Esc");
       }},
      {"at the wait of screen 2",
       [](pc::ScriptedMachine& m) {
         m.Press("Space");
         for (int page = 1; page <= 6; ++page) {
           m.Press("Space");
           m.Wait(120000);
         }
         m.Press("Space");
         m.Press("Esc");
       }},
      {"at the closing screen's wait",
       [](pc::ScriptedMachine& m) {
         m.Press("Space");
         for (int page = 1; page <= 6; ++page) {
           m.Press("Space");
           m.Wait(120000);
         }
         for (int wait = 0; wait < 4; ++wait) m.Press("Space");  // on to screen 5
         m.Press("Esc");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    testing::TempDir dir;
    testing::InstallProgramFiles(dir);
    pc::ScriptedMachine machine(testing::MachineIn(dir));
    // The cell under the cursor at start: the start attribute is 1E.
    machine.Screen().SetAttribute(0x1E);
    machine.Screen().Put(' ');
    machine.Screen().GoTo(1, 1);
    const pc::InterruptVector bios = machine.Keys().GetVector();
    const testing::RunResult run = testing::RunScript(machine, c.lay);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(machine.Keys().GetVector(), bios);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(machine.Screen().At(column, row), (pc::Cell{' ', 0x1E})) << column << "," << row;
  }
}

}  // namespace
}  // namespace tasto
