#include "lessons/run_lesson.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/touch_typist.h"
#include "input/keyboard_hook.h"
#include "input/polish_font.h"
#include "keyboard/char_key_table.h"
#include "lessons/drill.h"
#include "lessons/lesson_catalogue.h"
#include "material/lesson_files.h"
#include "pc/key_codes.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "shell/program.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

constexpr unsigned kSeed = 7;

// Whole lessons on the scripted machine, started as the main menu leaves the screen: the
// full frame drawn, the keyboard hook in place, the lesson files in the program directory.
// The texts a lesson will draw are worked out beforehand from the same seed.
class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<pc::ScriptedMachine>();
    run_ = std::make_unique<RunScope>(*machine_);
    PrepareFrame();
    InstallKeyboardHook();
    TheRun().programDirectory = dir_.Path().string() + "/";
    dir_.Write("TAST.L32", "kot\r\npies\r\n\r\ndom\r\nkot\r\n");
    dir_.Write("TAST.L33", "zeszyt\r\nkredka\r\nlinijka\r\n");
    dir_.Write("TAST.L34", "Ala ma kota.\r\nKot ma Ale.\r\nAs to pies.\r\n");
    dir_.Write("TAST.L35", std::string("Pierwszy akapit.\r\n*****\r\nŻółta łódź\r\npłynie.\r\n*****\r\n"_mz));
    DrawFrame(true);
    machine_->SetPace(100);
  }
  void UsePolishFont() {
    TheRun().settings.polishMode = PolishMode::kSoftwareFont;
    LoadPolishFont();
  }
  // Polish letters by the right Alt: judged so, and typed so by the scripted typist.
  void UseRightAlt() {
    TheRun().polishLetters = PolishLetterAlt::kRightAlt;
    typist_rule_ = PolishLetterAlt::kRightAlt;
  }
  // The chord of a Polish letter (Mazovia code) with the left Alt in place of the right.
  static std::string ByLeftAlt(std::uint8_t code) {
    app::TypistChord chord;
    const char c = static_cast<char>(code);
    EXPECT_TRUE(app::ChordForCharacter(text::MazoviaToUnicode(static_cast<std::uint8_t>(c)), chord,
                                       PolishLetterAlt::kRightAlt));
    std::string joined;
    for (std::string_view m : chord.modifiers)
      joined.append(m == "RAlt" ? "LAlt" : std::string(m)).append("+");
    return joined.append(chord.key);
  }
  // The attributes of the two Alt keys' labels on the keyboard picture (left, right).
  std::pair<std::uint8_t, std::uint8_t> AltLabels() const {
    const std::string row = RowOf(11);
    std::vector<int> columns;
    int column = 1;
    for (std::size_t i = 0; i < row.size(); ++column) {
      if (row.compare(i, 3, "Alt") == 0) columns.push_back(column);
      i += (static_cast<unsigned char>(row[i]) < 0x80)   ? 1
           : (static_cast<unsigned char>(row[i]) < 0xE0) ? 2
                                                         : 3;
    }
    EXPECT_EQ(columns.size(), 2u) << row;
    if (columns.size() != 2) return {0, 0};
    return {machine_->Screen().At(columns[0], 11).attr, machine_->Screen().At(columns[1], 11).attr};
  }
  // Types a Mazovia text as a touch typist would (CR is Enter, 8 Backspace).
  void TypeText(std::string_view mazovia) {
    std::string utf8;
    for (char c : mazovia) utf8 += c == '\r' ? std::string("\n") : c == '\b' ? std::string("\b") : text::MazoviaToUtf8({&c, 1});
    ASSERT_TRUE(app::TypeText(*machine_, utf8, typist_rule_)) << utf8;
  }
  void Check(std::function<void()> check) {
    ++checks_placed_;
    machine_->At([this, check] {
      ++checks_made_;
      check();
    });
  }
  void TearDown() override { EXPECT_EQ(checks_made_, checks_placed_) << "a check was never reached"; }
  // Runs the lesson; false when the script ran out while the lesson still waited. The record
  // it hands back goes to record_, each run the observer is given to observed_.
  bool Run(int number) {
    TheRun().randomGenerator.seed(kSeed);
    try {
      record_ = RunLesson(number, [this](const RunRecord& run) { observed_.push_back(run); });
      return true;
    } catch (const pc::ScriptExhausted&) {
      return false;
    }
  }
  std::string Screen() const { return machine_->ScreenText(); }
  std::string RowOf(int row) const { return testing::Row(Screen(), row); }
  bool RowHas(int row, const std::string& utf8) const { return RowOf(row).find(utf8) != std::string::npos; }
  int CountTones(unsigned hz) {
    int n = 0;
    for (const pc::SoundChange& change : machine_->TakeSounds()) n += change.hz == hz;
    return n;
  }

  testing::TempDir dir_;
  std::unique_ptr<pc::ScriptedMachine> machine_;
  std::unique_ptr<RunScope> run_;
  int checks_placed_ = 0, checks_made_ = 0;
  LessonRecord record_;
  std::vector<RunRecord> observed_;
  PolishLetterAlt typist_rule_ = PolishLetterAlt::kOtherHand;
};

// The key that carries a Polish letter (Mazovia code), as the scripted machine names it.
std::string PolishLetterKey(std::uint8_t code) {
  const std::string_view small = "ąćęłńóśźż"_mz, capital = "ĄĆĘŁŃÓŚŹŻ"_mz;
  const std::string_view keys = "acelnosxz";
  std::size_t i = small.find(static_cast<char>(code));
  if (i == std::string_view::npos) i = capital.find(static_cast<char>(code));
  return std::string(1, keys.at(i));
}

std::string DrillOf(int lesson) {
  TheRun().randomGenerator.seed(kSeed);
  return RandomDrill(Lesson(lesson).drillCharacters, static_cast<std::uint8_t>(Lesson(lesson).characterCount));
}

TEST_F(LessonTest, LessonOneFromPageToResult) {
  const std::string drill = DrillOf(1);
  ASSERT_EQ(drill.size(), 20u);
  Check([&] { EXPECT_TRUE(testing::MatchesGolden("lesson01_page.txt", Screen())); });
  machine_->Press("F1");  // any key starts, a function key too
  TypeText(drill);
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson01_result.txt", Screen()));
    EXPECT_EQ(CountTones(2000), 20);
    EXPECT_EQ(CountTones(1000), 0);
  });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(1));
}

TEST_F(LessonTest, EscOnThePageLeavesWithoutARun) {
  machine_->Press("Esc");
  EXPECT_TRUE(Run(5));
  EXPECT_TRUE(RowHas(14, "Lekcja 5"));
  EXPECT_TRUE(RowHas(15, "Temat: Poznajemy klawisze: »W«, »O«"));
  EXPECT_TRUE(machine_->TakeSounds().empty());
}

TEST_F(LessonTest, EscDuringTheRunShowsNoResults) {
  machine_->Press("Space");
  machine_->Press("Esc");
  EXPECT_TRUE(Run(3));
  EXPECT_FALSE(RowHas(17, "Koniec nauki"));
  EXPECT_TRUE(RowHas(25, "Esc  -  przerwanie lekcji, menu"));
}

TEST_F(LessonTest, LessonTwentyOneTypesBackspaceAndEnterAsKeys) {
  const std::string drill = DrillOf(21);
  ASSERT_NE(drill.find('\b'), std::string::npos);
  machine_->Press("Space");
  TypeText(drill);
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson21_result.txt", Screen()));
    EXPECT_TRUE(RowHas(19, "ilosc bledow: 0"));
  });
  machine_->Press("Enter");  // repeats the lesson: its page again
  Check([&] { EXPECT_TRUE(RowHas(14, "Lekcja 21")); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(21));
}

TEST_F(LessonTest, LessonTwentyThreeCountsTheLeftShiftAsAnError) {
  const std::string drill = DrillOf(23);
  const std::size_t capital = drill.find_first_of("QWERTASDFGZXCVB");
  ASSERT_NE(capital, std::string::npos) << "the seed gives no capital";
  machine_->Press("Space");
  TypeText(drill.substr(0, capital));
  // The capital first with the wrong Shift, then with the right one.
  const std::string letter(1, static_cast<char>(drill[capital] - 'A' + 'a'));
  machine_->Press("LShift+" + letter);
  machine_->Wait(200);
  TypeText(drill.substr(capital));
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson23_result.txt", Screen()));
    EXPECT_TRUE(RowHas(19, "ilosc bledow: 1"));
    EXPECT_TRUE(RowHas(20, "precyzja: 97 %"));
    EXPECT_TRUE(RowHas(22, "ocena: dostateczna"));
  });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(23));
}

// The same run as a record: every press with the key and sides it wanted and those it got,
// the time since the press before, and the figures the result page shows.
TEST_F(LessonTest, LessonTwentyThreeHandsBackEveryPressAndTheFigures) {
  const std::string drill = DrillOf(23);
  const std::size_t capital = drill.find_first_of("QWERTASDFGZXCVB");
  ASSERT_NE(capital, std::string::npos) << "the seed gives no capital";
  machine_->Press("Space");  // at 0 ms: the run begins as it is read
  // Each key as typed, and when it went down: its Shift first, one pace earlier.
  std::vector<std::uint64_t> down;
  const auto type = [&](std::size_t at) {
    std::uint8_t key = 0;
    ModifierFlags required;
    ASSERT_TRUE(LookUpCharKey(static_cast<std::uint8_t>(drill[at]), key, required));
    down.push_back(machine_->CursorMs() + (required == ModifierFlags{} ? 0 : 100));
    TypeText(drill.substr(at, 1));
  };
  for (std::size_t at = 0; at < capital; ++at) type(at);
  const std::string letter(1, static_cast<char>(drill[capital] - 'A' + 'a'));
  down.push_back(machine_->CursorMs() + 100);
  machine_->Press("LShift+" + letter);
  machine_->Wait(200);
  for (std::size_t at = capital; at < drill.size(); ++at) type(at);
  // The observer has the run while the result page stands, before its key is read.
  const std::uint64_t esc_at = machine_->CursorMs();
  std::uint64_t observed_at = 0;
  std::string page;
  machine_->Press("Esc");
  TheRun().randomGenerator.seed(kSeed);
  const LessonRecord record = RunLesson(23, [&](const RunRecord&) {
    observed_at = machine_->NowMs();
    page = Screen();
  });

  EXPECT_LT(observed_at, esc_at);
  EXPECT_EQ(record.lesson, 23);
  ASSERT_EQ(record.runs.size(), 1u);
  const RunRecord& run = record.runs[0];
  EXPECT_EQ(run.lesson, 23);
  EXPECT_EQ(run.mode, ExerciseMode::TextWithHints);
  EXPECT_EQ(run.polishMode, PolishMode::kPlainLetters);
  EXPECT_FALSE(run.aborted);
  // The figures are the page's.
  EXPECT_EQ(run.characters, 40);
  EXPECT_EQ(run.errors, 1);
  EXPECT_EQ(run.grade, "dostateczna");
  EXPECT_EQ(testing::Row(page, 17).substr(3, 15), "Koniec nauki...") << page;
  EXPECT_NE(testing::Row(page, 20).find("precyzja: " + std::to_string(run.precision) + " %"),
            std::string::npos);
  EXPECT_NE(testing::Row(page, 21).find("predkosc: " + std::to_string(run.speed) + " WPM"),
            std::string::npos);
  EXPECT_NE(testing::Row(page, 22).find("ocena: " + run.grade), std::string::npos);
  EXPECT_EQ(run.precision, 97);
  // The clock readings: from noon on the machine's clock to just after the last key, to
  // the clock's tick (about 5.5 hundredths).
  EXPECT_NEAR(run.startHundredths, 12 * 3600 * 100, 6);
  EXPECT_EQ(run.endHundredths - run.startHundredths, run.hundredths);
  EXPECT_NEAR(run.hundredths, down.back() / 10.0, 6);

  ASSERT_EQ(run.presses.size(), 41u);
  for (std::size_t i = 0; i < run.presses.size(); ++i) {
    SCOPED_TRACE(i);
    const PressRecord& press = run.presses[i];
    const std::size_t at = i <= capital ? i : i - 1;  // the position typed
    EXPECT_EQ(press.position, static_cast<int>(at) + 1);
    std::uint8_t key = 0;
    ModifierFlags required;
    ASSERT_TRUE(LookUpCharKey(static_cast<std::uint8_t>(drill[at]), key, required));
    EXPECT_EQ(press.requiredKey, key);
    EXPECT_EQ(press.requiredModifiers, required);
    EXPECT_EQ(press.pressedKey, key);
    if (i == capital) {
      EXPECT_EQ(press.outcome, PressOutcome::kWrong);
      EXPECT_EQ(press.requiredModifiers, (ModifierFlags{false, true, false, false}));
      EXPECT_EQ(press.pressedModifiers, (ModifierFlags{true, false, false, false}));
    } else {
      EXPECT_EQ(press.outcome, PressOutcome::kRight);
      EXPECT_EQ(press.pressedModifiers, required);
    }
    EXPECT_EQ(press.milliseconds, down[i] - (i == 0 ? 0 : down[i - 1]));
  }
}

// A fast typist's slip: after a wrong key the next keys come within its 150 ms pause, one
// or two of them, and go up again before the pause is over. Each is taken, in order, so
// the lesson ends with its 40 characters and the one error.
TEST_F(LessonTest, KeysTypedDuringAWrongKeysPauseAreAllTaken) {
  const struct {
    int lesson;
    std::uint64_t pace;   // in the pause
    std::size_t inPause;  // characters typed in it
  } cases[] = {{22, 30, 1}, {22, 25, 2}, {31, 25, 2}, {23, 20, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lesson " << c.lesson << ", " << c.inPause << " in the pause");
    // An assertion ends its case only.
    [&] {
      run_.reset();  // a fresh run on a fresh machine
      SetUp();
      TheRun().randomGenerator.seed(kSeed);
      const std::string text = c.lesson == 31
                                   ? TwoLineDrill(DrillCharactersFor(31, PolishMode::kPlainLetters))
                                   : DrillOf(c.lesson);
      // Mode 3 moves on past the wrong letter: that position is not typed again.
      const std::size_t next = c.lesson == 31 ? 6 : 5;
      const std::string wrong = text[5] == 'q' ? "p" : "q";
      machine_->SetPace(120);
      machine_->Press("Space");
      TypeText(text.substr(0, 5));
      machine_->SetPace(c.pace);
      machine_->Press(wrong);
      TypeText(text.substr(next, c.inPause));
      machine_->SetPace(120);  // the next key goes down within the pause too
      TypeText(text.substr(next + c.inPause));
      std::string page;
      Check([&] { page = Screen(); });
      machine_->Press("Esc");
      record_ = {};
      ASSERT_TRUE(Run(c.lesson)) << Screen();
      ASSERT_EQ(record_.runs.size(), 1u);
      const RunRecord& run = record_.runs[0];
      EXPECT_FALSE(run.aborted);
      EXPECT_EQ(run.characters, 40);
      EXPECT_EQ(run.errors, 1);
      EXPECT_NE(testing::Row(page, 19).find("ilosc bledow: 1"), std::string::npos) << page;
      // Every press taken, in the order typed.
      ASSERT_EQ(run.presses.size(), c.lesson == 31 ? text.size() : text.size() + 1);
      for (std::size_t i = 0; i < run.presses.size(); ++i)
        EXPECT_EQ(run.presses[i].outcome, i == 5 ? PressOutcome::kWrong : PressOutcome::kRight) << i;
    }();
  }
}

// A key pressed while the run handles its last key (the 150 ms of a wrong one) is no answer
// to the result page, nor are its repeats while it is held: the page stands until a key is
// pressed afresh after it.
TEST_F(LessonTest, AKeyDuringTheLastKeysPauseDoesNotLeaveTheResults) {
  const struct {
    int lesson;
    bool held;  // the key in the pause held for a second, repeating
  } cases[] = {{32, false}, {35, false}, {32, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lesson << (c.held ? ", held" : ""));
    [&] {
      run_.reset();
      SetUp();
      dir_.Write("TAST.L32", "ala ma\r\nkot\r\npies\r\n");
      dir_.Write("TAST.L35", "ab\r\n*****\r\nab\r\n*****\r\n");
      TheRun().randomGenerator.seed(kSeed);
      const std::string text = c.lesson == 32 ? PickMaterialLines("TAST.L32").text : std::string("ab\r");
      machine_->Press("Space");
      TypeText(text.substr(0, text.size() - 1));
      machine_->SetPace(20);
      machine_->Press("x");  // the last key, wrong
      if (c.held) {
        machine_->SetPace(50);
        for (int repeat = 0; repeat < 20; ++repeat) machine_->Down("a");  // in its pause, then repeating
        machine_->Up("a");
      } else {
        machine_->Press("a");  // in its pause
      }
      machine_->SetPace(100);
      machine_->Wait(1000);
      std::string page;
      Check([&] { page = Screen(); });
      machine_->Press("Esc");
      ASSERT_TRUE(Run(c.lesson));
      EXPECT_EQ(testing::Row(page, 17).substr(0, 18), "   Koniec nauki...") << page;
      EXPECT_EQ(record_.runs.size(), 1u);
    }();
  }
}

TEST_F(LessonTest, LessonTwentyEightWithThePolishFont) {
  UsePolishFont();
  const std::string drill = DrillOf(28);
  Check([&] { EXPECT_TRUE(testing::MatchesGolden("lesson28_page.txt", Screen())); });
  machine_->Press("Space");
  Check([&] { EXPECT_TRUE(testing::MatchesGolden("lesson28_run.txt", Screen())); });
  TypeText(drill);
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson28_result.txt", Screen()));
    EXPECT_TRUE(RowHas(19, "ilość błędów: 0"));
  });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(28));
}

constexpr std::string_view kPolishLetters =
    "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";
// The Polish letters the course types with the left Alt: ó ł ń Ó Ł Ń.
constexpr std::string_view kLeftAltLetters = "\xA2\x92\xA4\xA3\x9C\xA5";

// Under the right-Alt rule the key lit with a Polish letter is the right Alt, the left Alt +
// letter is an error, and the right Alt + letter is right.
TEST_F(LessonTest, LessonTwentyEightByTheRightAlt) {
  UsePolishFont();
  UseRightAlt();
  const std::string drill = DrillOf(28);
  const std::size_t letter = drill.find_first_of(kLeftAltLetters);
  ASSERT_NE(letter, std::string::npos) << "the seed draws no letter of the left Alt";
  machine_->Press("Space");
  TypeText(drill.substr(0, letter));
  const std::uint8_t lit = TheRun().settings[ScreenElement::KolorKlawiszaKtoryNalezyNacisnac].Attribute();
  Check([&] {
    const auto [left, right] = AltLabels();
    EXPECT_EQ(right, lit);
    EXPECT_NE(left, lit);
  });
  // The wrong chord is an error and the lesson waits for the right one.
  machine_->Press(ByLeftAlt(static_cast<std::uint8_t>(drill[letter])));
  machine_->Wait(200);
  TypeText(drill.substr(letter));
  Check([&] { EXPECT_TRUE(RowHas(19, "ilość błędów: 1")) << Screen(); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(28));
}

TEST_F(LessonTest, LessonThirtyOneByTheRightAlt) {
  UsePolishFont();
  UseRightAlt();
  TheRun().randomGenerator.seed(kSeed);
  const std::string text = TwoLineDrill(DrillCharactersFor(31, PolishMode::kSoftwareFont));
  const std::size_t polish = text.find_first_of(kPolishLetters);
  ASSERT_NE(polish, std::string::npos) << "the seed draws no Polish letter";
  machine_->Press("Space");
  TypeText(text.substr(0, polish));
  // The letter with the left Alt: wrong; Backspace takes it back, then the right Alt.
  machine_->Press(ByLeftAlt(static_cast<std::uint8_t>(text[polish])));
  machine_->Wait(200);
  const int column = polish < 20 ? static_cast<int>(polish) + 1 : static_cast<int>(polish) - 19;
  const int row = polish < 20 ? 18 : 21;
  Check([&, column, row] { EXPECT_EQ(machine_->Screen().At(column, row).ch, 24); });
  machine_->Press("Backspace");
  TypeText(text.substr(polish));
  Check([&] { EXPECT_TRUE(RowHas(19, "ilość błędów: 0")) << Screen(); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(31));
}

TEST_F(LessonTest, LessonThirtyOneTwoLinesWithoutHints) {
  TheRun().randomGenerator.seed(kSeed);
  const std::string text = TwoLineDrill(DrillCharactersFor(31, PolishMode::kPlainLetters));
  machine_->Press("Space");
  Check([&] {
    EXPECT_EQ(RowOf(17), text::MazoviaToUtf8(text.substr(0, 19)) + std::string(61, ' '));
    EXPECT_EQ(RowOf(20), text::MazoviaToUtf8(text.substr(20, 19)) + std::string(61, ' '));
    EXPECT_EQ(RowOf(18), "↑" + std::string(79, ' '));
  });
  TypeText(text);
  Check([&] { EXPECT_TRUE(testing::MatchesGolden("lesson31_result.txt", Screen())); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(31));
}

TEST_F(LessonTest, LessonThirtyTwoDrawsNewLinesOnEveryRepeat) {
  TheRun().randomGenerator.seed(kSeed);
  const MaterialLines first = PickMaterialLines("TAST.L32");
  const MaterialLines second = PickMaterialLines("TAST.L32");
  Check([&] { EXPECT_TRUE(RowHas(15, "Temat: Piszemy krotkie wyrazy")); });
  machine_->Press("Space");
  TypeText(first.text);
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson32_result.txt", Screen()));
    EXPECT_TRUE(RowHas(18, "ilosc znakow: " + std::to_string(first.characterCount)));
  });
  machine_->Press("a");  // again
  machine_->Press("Space");
  Check([&] {
    std::string shown;
    for (int row : {17, 20, 23}) {
      const std::string line = RowOf(row);
      shown += line.substr(0, line.find_last_not_of(' ') + 1) + "\r";
    }
    EXPECT_EQ(shown, second.text);
  });
  TypeText(second.text);
  machine_->Press("Esc");
  EXPECT_TRUE(Run(32));
}

// A repeat is a second run of the record, each one given to the observer as it ends: the
// first with its figures (a grade with a Polish letter, in UTF-8), the second aborted with
// its presses so far, a wrong letter and the Backspace that took it back among them.
TEST_F(LessonTest, EveryRunOfALessonIsRecordedAnAbortedOneToo) {
  TheRun().randomGenerator.seed(kSeed);
  const MaterialLines first = PickMaterialLines("TAST.L32");
  const MaterialLines second = PickMaterialLines("TAST.L32");
  machine_->Press("Space");
  TypeText(first.text);
  machine_->Press("a");  // again
  machine_->Press("Space");
  TypeText(second.text.substr(0, 1));
  machine_->Press(second.text[1] == 'q' ? "w" : "q");
  machine_->Press("Backspace");
  machine_->Press("Esc");
  ASSERT_TRUE(Run(32));

  ASSERT_EQ(record_.runs.size(), 2u);
  ASSERT_EQ(observed_.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(observed_[k].presses.size(), record_.runs[k].presses.size());
    EXPECT_EQ(observed_[k].aborted, record_.runs[k].aborted);
  }
  const RunRecord& done = record_.runs[0];
  EXPECT_FALSE(done.aborted);
  EXPECT_EQ(done.mode, ExerciseMode::TextWithoutHints);
  EXPECT_EQ(done.characters, first.characterCount);
  EXPECT_EQ(done.errors, 0);
  EXPECT_EQ(done.speed, 60);
  EXPECT_EQ(done.grade, "celująca");
  EXPECT_EQ(done.presses.size(), first.text.size());

  const RunRecord& broken = record_.runs[1];
  EXPECT_TRUE(broken.aborted);
  EXPECT_EQ(broken.characters, 0);
  EXPECT_TRUE(broken.grade.empty());
  EXPECT_GT(broken.endHundredths, broken.startHundredths);
  ASSERT_EQ(broken.presses.size(), 3u) << "Esc is no press of the text";
  EXPECT_EQ(broken.presses[0].outcome, PressOutcome::kRight);
  EXPECT_EQ(broken.presses[1].outcome, PressOutcome::kWrong);
  EXPECT_EQ(broken.presses[1].position, 2);
  EXPECT_EQ(broken.presses[2].outcome, PressOutcome::kBackspace);
  EXPECT_EQ(broken.presses[2].position, 3);
  EXPECT_EQ(broken.presses[2].pressedKey, pc::scan::kBackspace);
}

// Lesson 35 counts its positions through the paragraph's lines, each line's Enter included.
TEST_F(LessonTest, LessonThirtyFivePositionsRunThroughTheLines) {
  dir_.Write("TAST.L35", std::string("ab\r\ncd\r\n*****\r\nab\r\ncd\r\n*****\r\n"));
  machine_->Press("Space");
  TypeText("ab\ncd\n");
  machine_->Press("Esc");
  ASSERT_TRUE(Run(35));
  ASSERT_EQ(record_.runs.size(), 1u);
  const RunRecord& run = record_.runs[0];
  EXPECT_EQ(run.mode, ExerciseMode::LongText);
  EXPECT_EQ(run.characters, 6);
  ASSERT_EQ(run.presses.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(run.presses[i].position, static_cast<int>(i) + 1);
    EXPECT_EQ(run.presses[i].outcome, PressOutcome::kRight);
  }
  EXPECT_EQ(run.presses[5].requiredKey, pc::scan::kEnter);
}

TEST_F(LessonTest, LessonThirtyThreeWithPlainLettersTypesTheTwins) {
  dir_.Write("TAST.L33", std::string("żółw\r\nłódź\r\nćma\r\n"_mz));
  TheRun().randomGenerator.seed(kSeed);
  const std::string shown = ConvertText(PickMaterialLines("TAST.L33").text);
  ASSERT_EQ(shown.find_first_of("\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7"), std::string::npos);
  machine_->Press("Space");
  TypeText(shown);
  Check([&] { EXPECT_TRUE(RowHas(19, "ilosc bledow: 0")) << Screen(); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(33));
}

TEST_F(LessonTest, LessonThirtyOneWithPolishLettersNeedsTheAlt) {
  UsePolishFont();
  TheRun().randomGenerator.seed(kSeed);
  const std::string text = TwoLineDrill(DrillCharactersFor(31, PolishMode::kSoftwareFont));
  const std::size_t polish = text.find_first_of("\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1");
  ASSERT_NE(polish, std::string::npos) << "the seed draws no Polish letter";
  machine_->Press("Space");
  TypeText(text.substr(0, polish));
  // The Polish letter's key without its Alt: wrong, the arrow moves on; Backspace takes it
  // back, then the letter is typed as a touch typist types it.
  machine_->Press(PolishLetterKey(static_cast<std::uint8_t>(text[polish])));
  machine_->Wait(200);
  const int column = polish < 20 ? static_cast<int>(polish) + 1 : static_cast<int>(polish) - 19;
  const int row = polish < 20 ? 18 : 21;
  Check([&, column, row] {
    const pc::Cell& mark = machine_->Screen().At(column, row);
    EXPECT_EQ(mark.ch, 24);
    EXPECT_EQ(mark.attr, TheRun().settings[ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere].Attribute());
  });
  machine_->Press("Backspace");
  TypeText(text.substr(polish));
  Check([&] { EXPECT_TRUE(RowHas(19, "ilość błędów: 0")) << Screen(); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(31));
}

TEST_F(LessonTest, LessonThirtyFiveWithoutTheKeyboardPicture) {
  // Both paragraphs alike, so that either draw types the same. With plain letters the
  // paragraph is shown and typed without Polish letters.
  dir_.Write("TAST.L35", std::string("Żółta łódź\r\npłynie.\r\n*****\r\nŻółta łódź\r\npłynie.\r\n*****\r\n"_mz));
  const std::string text = "Zolta lodz\rplynie.\r";
  TheRun().randomGenerator.seed(kSeed);
  const MaterialParagraph paragraph = PickMaterialParagraph();
  ASSERT_EQ(paragraph.characterCount, 19);
  machine_->Press("Space");
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson35_run.txt", Screen()));
  });
  TypeText(text);
  Check([&] {
    EXPECT_TRUE(testing::MatchesGolden("lesson35_result.txt", Screen()));
    EXPECT_TRUE(RowHas(18, "ilosc znakow: " + std::to_string(paragraph.characterCount)));
    EXPECT_FALSE(RowHas(2, "┌─────┬")) << "no keyboard picture";
  });
  machine_->Press("Space");  // again: still no picture on the lesson page
  Check([&] { EXPECT_FALSE(RowHas(2, "┌─────┬")); });
  machine_->Press("Esc");
  EXPECT_TRUE(Run(35));
}

// The main menu's levels reach the lessons; lessons 28-30 are replaced by the notice while
// Polish letters are shown as plain letters.
TEST(LessonMenu, PolishLessonsShowTheNoticeWithPlainLetters) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
  const testing::RunResult result = testing::RunScript(machine, [](pc::ScriptedMachine& m) {
    testing::PassIntro(m);
    m.Press("Right");
    m.Press("Enter");
    for (int i = 0; i < 6; ++i) m.Press("Down");
    m.Press("Enter");  // "Poziom II", item 7
  });
  EXPECT_FALSE(result.exit_code);
  EXPECT_TRUE(testing::MatchesGolden("polish_lesson_notice.txt", result.screen));
  EXPECT_NE(testing::Row(result.screen, 25).find("dowolny klawisz - kontynuacja; menu"), std::string::npos);
}

TEST(LessonMenu, AnyKeyEndsTheNoticeAndNoLessonRuns) {
  for (const char* key : {"Esc", "F5", "a"}) {
    testing::TempDir dir;
    testing::InstallProgramFiles(dir);
    pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
    const testing::RunResult result = testing::RunScript(machine, [&](pc::ScriptedMachine& m) {
      testing::PassIntro(m);
      m.Press("Right");
      m.Press("Enter");
      for (int i = 0; i < 8; ++i) m.Press("Down");
      m.Press("Enter");  // "Poziom II", item 9
      m.Press(key);
    });
    EXPECT_FALSE(result.exit_code) << key;
    EXPECT_EQ(result.screen.find("Lekcja"), std::string::npos) << key;
    EXPECT_EQ(result.screen.find("Nie ma sensu"), std::string::npos) << key;
    EXPECT_NE(testing::Row(result.screen, 1).find("Poziom III"), std::string::npos) << key << "\n" << result.screen;
  }
}

// The host's observer reaches the lessons through the menu.
TEST(LessonMenu, TheHostsObserverIsGivenEveryRun) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
  std::vector<RunRecord> runs;
  machine.SetPace(100);
  machine.Press("Down");
  machine.Press("Enter");  // "Poziom I", lesson 1
  machine.Press("Space");
  machine.Press("Esc");  // the run broken off: back in the menu
  machine.Press("Esc");  // "Koniec"
  machine.Press("Enter");
  const StartOptions options{.skip_intro = true,
                             .run_observer = [&](const RunRecord& run) { runs.push_back(run); }};
  EXPECT_EQ(RunProgram(machine, 1, options), 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].lesson, 1);
  EXPECT_TRUE(runs[0].aborted);
}

TEST(LessonMenu, LevelThreeItemRunsItsLesson) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  pc::ScriptedMachine machine(pc::ScriptedMachine::Options{.program_path = dir.File("TAST.EXE")});
  const testing::RunResult result = testing::RunScript(machine, [](pc::ScriptedMachine& m) {
    testing::PassIntro(m);
    m.Press("Right");
    m.Press("Right");
    m.Press("Enter");
    m.Press("Down");
    m.Press("Enter");  // "Poziom III", item 2
  });
  EXPECT_FALSE(result.exit_code);
  EXPECT_NE(testing::Row(result.screen, 14).find("Lekcja 32"), std::string::npos) << result.screen;
}

}  // namespace
}  // namespace tasto
