#include "lessons/exercise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/touch_typist.h"
#include "input/keyboard_hook.h"
#include "keyboard/key_picture.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

using namespace text::literals;

struct Outcome {
  std::uint16_t errors = 0;
  bool aborted = false;
  bool finished = false;  // false: the script ran out while the run still waited
};

// A fresh machine for every case, with the frame and the keyboard picture drawn and the
// keyboard hook installed, as a lesson leaves them before its run.
class ExerciseTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void Reset(bool start_key_released = true) {
    run_.reset();
    owned_ = std::make_unique<pc::ScriptedMachine>();
    run_ = std::make_unique<RunScope>(*owned_);
    TheRun().settings.polishMode = PolishMode::kSoftwareFont;
    PrepareFrame();
    InstallKeyboardHook();
    DrawFrame(true);
    DrawKeyboard();
    // The rows below the picture blank, as the lesson leaves them.
    SetColours(ScreenElement::KolorTla);
    for (int row = 14; row <= 24; ++row) {
      GoTo(1, row);
      Write(std::string(80, ' '));
    }
    // A learner's pace: a key held 100 ms, the next one 100 ms later, so that no key comes
    // and goes while the run is still busy with a wrong one (the error takes 150 ms).
    owned_->SetPace(100);
    // The key that started the run, already released.
    if (start_key_released) owned_->Press("Space");
  }
  Outcome Run(std::string_view text, ExerciseMode mode) {
    Outcome outcome;
    try {
      RunExercise(text, mode, outcome.errors, outcome.aborted);
      outcome.finished = true;
    } catch (const pc::ScriptExhausted&) {
    }
    return outcome;
  }
  // Types a Mazovia text (CR as Enter, 8 as Backspace) as a touch typist would.
  void TypeMazovia(std::string_view text) {
    std::string utf8;
    for (char c : text) utf8 += c == '\r' ? std::string("\n") : c == '\b' ? std::string("\b") : text::MazoviaToUtf8({&c, 1});
    ASSERT_TRUE(app::TypeText(*owned_, utf8)) << utf8;
  }
  void Press(std::initializer_list<const char*> chords) {
    for (const char* chord : chords) ASSERT_TRUE(owned_->Press(chord)) << chord;
  }
  std::string Screen() const { return owned_->ScreenText(); }
  std::uint8_t Ch(int column, int row) const { return owned_->Screen().At(column, row).ch; }
  std::uint8_t Attr(int column, int row) const { return owned_->Screen().At(column, row).attr; }
  std::uint8_t Colour(ScreenElement e) const { return TheRun().settings[e].Attribute(); }
  // A check made when the run's clock reaches this point of the script; every check placed
  // must have been made by the end of the test.
  void Check(std::function<void()> check) {
    ++checks_placed_;
    owned_->At([this, check] {
      ++checks_made_;
      check();
    });
  }
  void TearDown() override { EXPECT_EQ(checks_made_, checks_placed_) << "a check was never reached"; }
  int checks_placed_ = 0, checks_made_ = 0;
  std::unique_ptr<pc::ScriptedMachine> owned_;
  std::unique_ptr<RunScope> run_;
  std::vector<unsigned> Tones() {
    std::vector<unsigned> tones;
    for (const pc::SoundChange& change : owned_->TakeSounds()) tones.push_back(change.hz);
    return tones;
  }
};

ModifierFlags Flags(bool ls, bool rs, bool la, bool ra) { return {ls, rs, la, ra}; }

TEST(JudgePress, TableOfCases) {
  const ModifierFlags none{}, lshift = Flags(true, false, false, false), rshift = Flags(false, true, false, false),
                      lalt = Flags(false, false, true, false), ralt = Flags(false, false, false, true),
                      rshift_ralt = Flags(false, true, false, true), both_shifts = Flags(true, true, false, false);
  struct Case {
    const char* what;
    ExerciseMode mode;
    std::uint8_t key;
    ModifierFlags pressed;
    std::uint8_t expected;
    ModifierFlags required;
    PressKind kind;
  };
  constexpr auto M1 = ExerciseMode::KeyboardOnly, M2 = ExerciseMode::TextWithHints,
                 M3 = ExerciseMode::TextWithoutHints, M4 = ExerciseMode::LongText;
  constexpr auto R = PressKind::kRight, W = PressKind::kWrong, E = PressKind::kEsc, B = PressKind::kBackspace;
  const Case cases[] = {
      {"mode 1: the key alone", M1, 30, none, 30, none, R},
      {"mode 1: the key with a Shift", M1, 30, rshift, 30, none, W},
      {"mode 1: the key with an Alt", M1, 30, lalt, 30, none, W},
      {"mode 1: another key", M1, 31, none, 30, none, W},
      {"mode 1: Backspace where it is not asked for", M1, 14, none, 30, none, W},
      {"mode 1: Backspace where it is asked for", M1, 14, none, 14, none, R},
      {"mode 1: Esc", M1, 1, none, 30, none, E},
      {"mode 2: A with the right Shift", M2, 30, rshift, 30, rshift, R},
      {"mode 2: A with the left Shift", M2, 30, lshift, 30, rshift, W},
      {"mode 2: A with both Shifts", M2, 30, both_shifts, 30, rshift, W},
      {"mode 2: A without Shift", M2, 30, none, 30, rshift, W},
      {"mode 2: A with Shift and an Alt", M2, 30, rshift_ralt, 30, rshift, W},
      {"mode 2: a with an Alt held", M2, 30, lalt, 30, none, W},
      {"mode 2: ą with the right Alt", M2, 30, ralt, 30, ralt, R},
      {"mode 2: ą with the left Alt", M2, 30, lalt, 30, ralt, W},
      {"mode 2: Ą with right Shift and right Alt", M2, 30, rshift_ralt, 30, rshift_ralt, R},
      {"mode 2: Ą without the Shift", M2, 30, ralt, 30, rshift_ralt, W},
      {"mode 2: Backspace is an ordinary key", M2, 14, none, 30, none, W},
      {"mode 3: Backspace goes back", M3, 14, none, 30, none, B},
      {"mode 3: Backspace with a Shift goes back too", M3, 14, lshift, 30, none, B},
      {"mode 3: Backspace where the text holds one is right", M3, 14, none, 14, none, R},
      {"mode 4: Backspace goes back", M4, 14, none, 28, none, B},
      {"mode 4: Enter where it is asked for", M4, 28, none, 28, none, R},
      {"mode 3: Esc", M3, 1, lshift, 30, none, E},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgePress(c.mode, c.key, c.pressed, c.expected, c.required), c.kind) << c.what;
}

// Each chord is pressed once where the text asks for its character, then the right chord;
// wrong presses in modes 1 and 2 count one error each and the run still ends.
TEST_F(ExerciseTest, ChordsJudgedBySideInModesOneAndTwo) {
  struct Case {
    ExerciseMode mode;
    std::string_view text;
    const char* chord;
    const char* right;
    int errors;
  };
  constexpr auto M1 = ExerciseMode::KeyboardOnly, M2 = ExerciseMode::TextWithHints;
  const Case cases[] = {
      {M1, "a", "a", "a", 0},
      {M1, "a", "RShift+a", "a", 1},
      {M1, "a", "LAlt+a", "a", 1},
      {M1, "a", "LCtrl+a", "a", 0},  // Ctrl is no modifier for the judging
      {M1, "a", "s", "a", 1},
      {M1, "a", "LShift", "a", 0},   // a modifier alone is no press
      {M1, "a", "Backspace", "a", 1},
      {M1, "\b", "Backspace", "Backspace", 0},
      {M2, "A", "RShift+a", "RShift+a", 0},
      {M2, "A", "LShift+a", "RShift+a", 1},
      {M2, "A", "a", "RShift+a", 1},
      {M2, "A", "LCtrl+RShift+a", "RShift+a", 0},
      {M2, "Y", "RShift+y", "LShift+y", 1},
      {M2, "ą"_mz, "RAlt+a", "RAlt+a", 0},
      {M2, "ą"_mz, "LAlt+a", "RAlt+a", 1},
      {M2, "ó"_mz, "LAlt+o", "LAlt+o", 0},
      {M2, "Ą"_mz, "RShift+RAlt+a", "RShift+RAlt+a", 0},
      {M2, "Ą"_mz, "RAlt+a", "RShift+RAlt+a", 1},
      {M2, "a", "LAlt+a", "a", 1},
      {M2, "a", "Backspace", "a", 1},
  };
  for (const Case& c : cases) {
    Reset();
    SCOPED_TRACE(c.chord + std::string(" for ") + text::MazoviaToUtf8(c.text));
    Press({c.chord});
    if (std::string_view(c.chord) != c.right) Press({c.right});
    const Outcome outcome = Run(c.text, c.mode);
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.aborted);
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

TEST_F(ExerciseTest, KeyboardOnlyLightsFlashesAndSounds) {
  const std::uint8_t unlit_d = Attr(21, 7), unlit_shift = Attr(3, 9);
  owned_->Down("LShift");
  owned_->Down("d");
  Check([&] {
    // The wrong press: D and the left Shift in the wrong-key pair.
    EXPECT_EQ(Attr(21, 7), Colour(ScreenElement::KolorBlednieNacisnietegoKlawisza));
    EXPECT_EQ(Attr(3, 9), Colour(ScreenElement::KolorBlednieNacisnietegoKlawisza));
    EXPECT_EQ(owned_->SpeakerHz(), 1000u);
  });
  owned_->Up("d");
  owned_->Up("LShift");
  owned_->Wait(200);
  Check([&] {
    // Put out again; A (the position) lit with face 1.
    EXPECT_EQ(Attr(21, 7), unlit_d);
    EXPECT_EQ(Attr(3, 9), unlit_shift);
    EXPECT_EQ(Attr(9, 7), Colour(ScreenElement::KolorKlawiszaKtoryNalezyNacisnac));
    EXPECT_EQ(Ch(9, 7), 'A');
  });
  TypeMazovia("as");
  const std::string unlit = owned_->Attributes();
  owned_->TakeSounds();
  const Outcome outcome = Run("as", ExerciseMode::KeyboardOnly);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 1);
  EXPECT_EQ(Tones(), (std::vector<unsigned>{1000, 0, 2000, 0, 2000, 0}));
  EXPECT_EQ(owned_->Attributes(), unlit) << "a key is left lit";
}

TEST_F(ExerciseTest, SoundSwitchesSilenceTheirTones) {
  TheRun().settings.DzwiekNaukaStuk = false;
  TheRun().settings.DzwiekNaukaBlad = false;
  Press({"s"});
  TypeMazovia("a");
  owned_->TakeSounds();
  EXPECT_EQ(Run("a", ExerciseMode::KeyboardOnly).errors, 1);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(ExerciseTest, EscAbortsKeepingTheErrorsAndPutsTheKeyOut) {
  const std::uint8_t unlit_a = Attr(9, 7);
  Press({"s", "Esc"});
  const Outcome outcome = Run("ab", ExerciseMode::KeyboardOnly);
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(outcome.errors, 1);
  EXPECT_EQ(Attr(9, 7), unlit_a);
}

TEST_F(ExerciseTest, TheStartingKeyStillHeldIsNotTheFirstPress) {
  Reset(false);
  owned_->Down("Space");  // the key that started the lesson, still down
  owned_->Wait(500);
  owned_->Up("Space");
  TypeMazovia(" a");
  const Outcome outcome = Run(" a", ExerciseMode::KeyboardOnly);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 0);
  EXPECT_GE(owned_->NowMs(), 500u);
}

TEST_F(ExerciseTest, AHeldKeyIsTakenAgainEvery150Rounds) {
  // A wrong key held down for a second: taken at once, and again after each wait of 150
  // rounds that follows the 150 ms of the error: at about 200, 650 and 1100 ms.
  owned_->Down("s");
  owned_->Wait(1000);
  owned_->Up("s");
  Press({"a"});
  const Outcome outcome = Run("a", ExerciseMode::KeyboardOnly);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 3);
}

// A fast typist: the key after a wrong one goes down 60 ms after it and comes up again
// within the 150 ms that the run spends on the error. The hook queued that press, so it is
// taken, with the Shift held at the press (released again before the run looks), rather
// than lost and every later key judged one position off; of two presses in the pause both
// are taken, in order.
TEST_F(ExerciseTest, AKeyPressedAndReleasedWhileAWrongKeyIsHandledIsTaken) {
  const struct {
    const char* what;
    ExerciseMode mode;
    std::string text;
    std::vector<const char*> burst;  // after the right first key: the wrong one, then these
    std::vector<const char*> after;  // at the learner's pace, when the pause is long over
    std::uint16_t errors;
  } cases[] = {
      {"mode 1", ExerciseMode::KeyboardOnly, "as", {"x", "s"}, {}, 1},
      {"mode 2, with the right Shift", ExerciseMode::TextWithHints, "aS", {"x", "RShift+s"}, {}, 1},
      {"mode 3", ExerciseMode::TextWithoutHints, "asd", {"x", "d"}, {}, 1},
      {"mode 3, then Backspace", ExerciseMode::TextWithoutHints, "asd", {"x", "Backspace"}, {"s", "d"}, 0},
      {"mode 1, two presses in the pause", ExerciseMode::KeyboardOnly, "asd", {"x", "s", "d"}, {}, 1},
      {"mode 2, three presses in the pause",
       ExerciseMode::TextWithHints,
       "asdf",
       {"x", "s", "d", "f"},
       {},
       1},
      {"mode 3, two presses in the pause", ExerciseMode::TextWithoutHints, "asdf", {"x", "d", "f"}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Press({"a"});
    owned_->Wait(200);
    // Each key held 20 ms, the next one down 40 ms after it: all within the 150 ms.
    owned_->SetPace(c.burst.size() > 2 ? 20 : 30);
    for (const char* chord : c.burst) ASSERT_TRUE(owned_->Press(chord)) << chord;
    owned_->SetPace(100);
    owned_->Wait(500);
    for (const char* chord : c.after) ASSERT_TRUE(owned_->Press(chord)) << chord;
    const Outcome outcome = Run(c.text, c.mode);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

// The remembered press is the hook's last fresh one: a held wrong key's repeats are none, so
// holding it still counts an error about every 300 ms and nothing more.
TEST_F(ExerciseTest, AHeldWrongKeyIsNoFreshPressAfterItsFirst) {
  owned_->SetPace(0);
  owned_->Down("s");
  for (int repeat = 0; repeat < 20; ++repeat) {
    owned_->Wait(50);
    owned_->Down("s");  // the keyboard's repeats of the held key
  }
  owned_->SetPace(100);
  owned_->Up("s");
  Press({"a"});
  const Outcome outcome = Run("a", ExerciseMode::KeyboardOnly);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 3);
}

TEST_F(ExerciseTest, WaitLessonKeyTimesAHeldKey) {
  Reset(false);
  owned_->Down("LShift");
  owned_->Down("k");
  std::uint8_t key = 0;
  bool ls = false, rs = false, la = false, ra = false;
  std::uint8_t taken = 0;
  ASSERT_NO_THROW(WaitLessonKey(key, ls, rs, la, ra, taken));
  EXPECT_EQ(key, 37);
  EXPECT_TRUE(ls);
  EXPECT_FALSE(rs || la || ra);
  const std::uint64_t first = owned_->NowMs();
  WaitLessonKey(key, ls, rs, la, ra, taken);
  EXPECT_EQ(key, 37);
  EXPECT_EQ(owned_->NowMs() - first, 300u);
  EXPECT_FALSE(owned_->KeyPressed()) << "the BIOS buffer is emptied";
}

TEST_F(ExerciseTest, TextWithHintsShowsGlyphsAndTheArrow) {
  const std::string text = "a\r\bA";
  Press({"a"});
  Check([&] {
    EXPECT_EQ(Ch(1, 17), 'a');
    EXPECT_EQ(Ch(3, 17), 17);  // Enter
    EXPECT_EQ(Ch(5, 17), 27);  // Backspace
    EXPECT_EQ(Ch(7, 17), 'A');
    EXPECT_EQ(Ch(1, 18), ' ');
    EXPECT_EQ(Ch(3, 18), 24);
    EXPECT_EQ(Attr(3, 18), Colour(ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere));
  });
  Press({"Enter", "Backspace", "LShift+a"});
  Check([&] { EXPECT_TRUE(testing::MatchesGolden("exercise_hints_last_position.txt", Screen())); });
  Press({"RShift+a"});
  const Outcome outcome = Run(text, ExerciseMode::TextWithHints);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 1);
}

TEST_F(ExerciseTest, TextWithoutHintsMarksWrongLettersAndGoesBack) {
  // Line 1 "ab" on row 17, line 2 "cd" on row 20.
  Press({"Backspace"});  // at the first position: the beep, nothing else
  Check([&] { EXPECT_EQ(Tones(), (std::vector<unsigned>{5000, 0})); });
  Press({"a", "x"});     // x for b: marked wrong, the arrow moves on to the line break
  Check([&] {
    EXPECT_EQ(Ch(2, 18), 24);
    EXPECT_EQ(Attr(2, 18), Colour(ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere));
    EXPECT_EQ(Ch(3, 18), 24);
  });
  Press({"Backspace"});  // back onto b: the error no longer counts
  Press({"b", "Enter"});
  Check([&] { EXPECT_EQ(Ch(1, 21), 24); });
  Press({"Backspace"});  // back over the line break: under the place of the break
  Check([&] {
    EXPECT_EQ(Ch(3, 18), 24);
    EXPECT_EQ(Ch(1, 21), ' ');
  });
  Press({"Backspace"});  // and onto b
  Check([&] {
    EXPECT_EQ(Ch(2, 18), 24);
    EXPECT_EQ(Ch(3, 18), ' ');
  });
  Press({"b", "Enter", "c", "s", "Enter"});  // s for d: one error left standing
  owned_->TakeSounds();
  const Outcome outcome = Run("ab\rcd\r", ExerciseMode::TextWithoutHints);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 1);
  EXPECT_EQ(Ch(2, 21), 24);
  EXPECT_EQ(Attr(2, 21), Colour(ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere));
  EXPECT_TRUE(testing::MatchesGolden("exercise_without_hints_done.txt", Screen()));
}

TEST_F(ExerciseTest, WrongKeyAtALineBreakStartsTheNextLine) {
  Press({"a", "b", "c"});  // "b" where Enter is expected
  const Outcome outcome = Run("a\rc\r", ExerciseMode::TextWithoutHints);
  EXPECT_FALSE(outcome.finished);  // waits for the last Enter
  EXPECT_EQ(outcome.errors, 0);    // not handed back: the run was still waiting
  EXPECT_EQ(Ch(2, 18), 24);        // the wrong mark under the break
  EXPECT_EQ(Attr(2, 18), Colour(ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere));
  EXPECT_EQ(Ch(2, 21), 24);        // the arrow after "c" on line 2
  EXPECT_EQ(Attr(2, 21), Colour(ScreenElement::KolorStrzaleczkiWskazujacejAktualnaLitere));
}

TEST_F(ExerciseTest, CharactersWithoutAKeyAreLeftOut) {
  Press({"a", "b"});
  const Outcome outcome = Run("a\tb~", ExerciseMode::TextWithoutHints);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 0);
  EXPECT_EQ(testing::Row(Screen(), 17).substr(0, 3), "ab ");
}

class LongTextTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    TheRun().programDirectory = dir_.Path().string() + "/";
    // Lesson 35 clears the keyboard picture away before its run.
    for (int row = 4; row <= 24; ++row) {
      GoTo(1, row);
      Write(std::string(80, ' '));
    }
  }
  testing::TempDir dir_;
};

TEST_F(LongTextTest, LinesMarksAndBackspaceOverALineBreak) {
  dir_.Write("TAST.L35", "one\r\n*****\r\nab\r\ncd\r\n****** end\r\n");
  Press({"Backspace"});  // at the first place: beep
  Press({"a", "b", "Enter"});
  Check([&] {
    EXPECT_EQ(Ch(1, 7), 24);  // line 2's arrow row
  });
  Press({"Backspace"});
  Check([&] {
    EXPECT_EQ(Ch(3, 5), 24);  // one column after "ab"
    EXPECT_EQ(Ch(1, 7), ' ');
  });
  Press({"Backspace"});
  Check([&] { EXPECT_EQ(Ch(2, 5), 24); });
  Press({"x", "Enter"});     // x for b: an error, marked
  Press({"Backspace", "Backspace", "b", "Enter"});  // taken back and typed right
  Press({"c", "d", "a"});    // a where Enter is expected: an error, and the run ends
  owned_->TakeSounds();
  const Outcome outcome = Run(std::string(1, '\1'), ExerciseMode::LongText);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 1);
  EXPECT_EQ(testing::Row(Screen(), 4).substr(0, 3), "ab ");
  EXPECT_EQ(testing::Row(Screen(), 6).substr(0, 3), "cd ");
  EXPECT_EQ(Ch(3, 7), 24);
  EXPECT_EQ(Attr(3, 7), Colour(ScreenElement::KolorStrzaleczkiWskazujacejBlednieNapisanaLitere));
  EXPECT_EQ(Attr(1, 4), Colour(ScreenElement::KolorTekstu));
}

TEST_F(LongTextTest, PlainLettersAreShownAndTypedAsTheirTwins) {
  TheRun().settings.polishMode = PolishMode::kPlainLetters;
  dir_.Write("TAST.L35", std::string("żółw\r\n*****\r\nkot\r\n*****\r\n"_mz));
  TypeMazovia("zolw\r");
  const Outcome outcome = Run(std::string(1, '\0'), ExerciseMode::LongText);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 0);
  EXPECT_EQ(testing::Row(Screen(), 4).substr(0, 5), "zolw ");
}

TEST_F(LongTextTest, PolishLettersNeedTheirAlt) {
  dir_.Write("TAST.L35", std::string("ąó\r\n*****\r\nkot\r\n*****\r\n"_mz));
  Press({"LAlt+a", "RAlt+o", "Enter"});  // each with the wrong hand's Alt
  Outcome outcome = Run(std::string(1, '\0'), ExerciseMode::LongText);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 2);
  SetUp();
  Press({"RAlt+a", "LAlt+o", "Enter"});
  outcome = Run(std::string(1, '\0'), ExerciseMode::LongText);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, 0);
}

}  // namespace
}  // namespace tasto
