/*
 * Checks how characters become key chords and how a text becomes key presses on a scripted
 * machine. Shift and Alt come from the hand that does not strike the letter, and a text holding
 * one character without a key is refused whole.
 */
#include "app/touch_typist.h"

#include <gtest/gtest.h>

namespace tasto {
namespace {

std::vector<int> Drain(pc::ScriptedMachine& m) {
  std::vector<int> out;
  while (m.KeyPressed()) out.push_back(m.ReadKey());
  return out;
}

TEST(TouchTypist, UsesTheOtherHandsShiftAndAlt) {
  app::TypistChord chord;
  ASSERT_TRUE(app::ChordForCharacter(U'Q', chord));
  EXPECT_EQ(chord.key, "q");
  EXPECT_EQ(chord.modifiers, std::vector<std::string_view>{"RShift"});
  ASSERT_TRUE(app::ChordForCharacter(U'Ó', chord));
  EXPECT_EQ(chord.modifiers, (std::vector<std::string_view>{"LShift", "LAlt"}));
  ASSERT_TRUE(app::ChordForCharacter(U'ź', chord));
  EXPECT_EQ(chord.key, "x");
  EXPECT_EQ(chord.modifiers, std::vector<std::string_view>{"RAlt"});
  EXPECT_FALSE(app::ChordForCharacter(U'€', chord));

  pc::ScriptedMachine m;
  ASSERT_TRUE(app::TypeText(m, "Ab!\n"));
  // The condition never holds, so the clock runs on and the typed keys are waiting before Drain,
  // which stops as soon as no key is ready.
  m.WaitUntil(10000, [] { return false; });
  EXPECT_EQ(Drain(m), (std::vector<int>{'A', 'b', '!', 13}));
}

TEST(TouchTypist, TextWithACharacterWithoutAKeyLaysNothing) {
  pc::ScriptedMachine m;
  std::vector<std::string> chords = {"stale"};
  EXPECT_FALSE(app::ChordsForText("ab€", chords));
  EXPECT_TRUE(chords.empty());
  EXPECT_FALSE(app::TypeText(m, "ab€"));
  EXPECT_FALSE(app::TypeText(m, "a\xff"));  // not UTF-8
  EXPECT_TRUE(m.ScriptDone());
  ASSERT_TRUE(app::ChordsForText("Żą \n", chords));
  EXPECT_EQ(chords, (std::vector<std::string>{"RShift+RAlt+z", "RAlt+a", "Space", "Enter"}));
}

}  // namespace
}  // namespace tasto
