/*
 * Checks drills drawn at random from a character set: their length, their members and that no
 * character follows itself. The draws come from the shared randomGenerator, so a test seeds it
 * first wherever the outcome depends on the draw. RandomDrill gives one run of characters,
 * TwoLineDrill two lines that each end in a carriage return.
 */
#include "lessons/drill.h"

#include <gtest/gtest.h>

#include <map>

#include "lessons/lesson_catalogue.h"
#include "run/run_state.h"
#include "support/harness.h"

namespace tasto {
namespace {

class RandomDrillTest : public testing::ProgramFixture {};
class TwoLineDrillTest : public testing::ProgramFixture {};

// Compares each character with the one before it, so a text of none or one has no doubles.
bool HasDoubles(const std::string& text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == text[i - 1]) return true;
  return false;
}

TEST_F(RandomDrillTest, LengthMembersAndNoDoubles) {
  struct Case {
    std::string set;
    int count;
  };
  // The last set gives the longest count a byte holds; with two distinct characters, it must
  // alternate strictly.
  const Case cases[] = {{"asdf ", 20}, {"asdf ", 1}, {"ab", 40}, {Lesson(21).drillCharacters, 40},
                        {Lesson(30).drillCharacters, 40}, {"aaaab", 255}};
  for (unsigned seed : {1u, 2u, 77u}) {
    for (const Case& c : cases) {
      randomGenerator.seed(seed);
      const std::string drill = RandomDrill(c.set, static_cast<std::uint8_t>(c.count));
      SCOPED_TRACE(c.set + " seed " + std::to_string(seed));
      ASSERT_EQ(drill.size(), static_cast<std::size_t>(c.count));
      EXPECT_FALSE(HasDoubles(drill)) << drill;
      for (char ch : drill) EXPECT_NE(c.set.find(ch), std::string::npos) << ch;
    }
  }
}

TEST_F(RandomDrillTest, SameSeedSameDrill) {
  randomGenerator.seed(5);
  const std::string first = RandomDrill("asdf ", 20);
  randomGenerator.seed(5);
  EXPECT_EQ(RandomDrill("asdf ", 20), first);
  // Without a new seed the generator runs on, so the next drill differs.
  EXPECT_NE(RandomDrill("asdf ", 20), first);
}

TEST_F(RandomDrillTest, WeightFollowsHowOftenACharacterStands) {
  // "a" stands three times, "b" and "c" once. Without the no-repeat rule a would come three
  // times as often; with it, a never follows a, and the shares settle at 3/7, 2/7 and 2/7.
  randomGenerator.seed(3);
  std::map<char, int> seen;
  for (int i = 0; i < 200; ++i)
    for (char ch : RandomDrill("aaabc", 50)) ++seen[ch];
  // An a can come only after b or c, and then in 3 of 4 draws, so its share x = (1 - x) * 3/4 =
  // 3/7. The divisor is 200 drills of 50.
  EXPECT_NEAR(seen['a'] / 10000.0, 3.0 / 7, 0.02);
  EXPECT_NEAR(seen['b'] / 10000.0, 2.0 / 7, 0.02);
  EXPECT_NEAR(seen['c'] / 10000.0, 2.0 / 7, 0.02);
}

TEST_F(RandomDrillTest, SetsThatCannotAlternateEndAtOneCharacter) {
  // A second a would be a repeat, so the drill stops short of 20.
  EXPECT_EQ(RandomDrill("aaa", 20), "a");
  EXPECT_EQ(RandomDrill("", 20), "");
  EXPECT_EQ(RandomDrill("x", 1), "x");
}

TEST_F(TwoLineDrillTest, TwoLinesOf19NeverEndingInABlank) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    randomGenerator.seed(seed);
    const std::string text = TwoLineDrill("a b c ");  // half blanks: redraws are frequent
    ASSERT_EQ(text.size(), 40u);
    EXPECT_EQ(text[19], '\r');
    EXPECT_EQ(text[39], '\r');
    EXPECT_NE(text[18], ' ');
    EXPECT_NE(text[38], ' ');
    // Each line is checked alone, without its carriage return.
    EXPECT_FALSE(HasDoubles(text.substr(0, 19)));
    EXPECT_FALSE(HasDoubles(text.substr(20, 19)));
  }
}

}  // namespace
}  // namespace tasto
