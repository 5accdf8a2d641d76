/*
 * Checks that a replay script with a bad line is refused by line number before anything of it is
 * laid on the scripted machine. A good script runs on the machine's own clock: its output commands
 * act when that clock reaches them, not at loading.
 */
#include "app/replay_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tasto {
namespace {

struct BadLine {
  const char* script;
  int line;
};

TEST(Script, ABadLineIsReportedWithItsNumberAndNothingRuns) {
  const BadLine cases[] = {
      {"press a\nfrobnicate\n", 2},
      {"# comment\n\npress NoSuchKey\n", 3},
      {"wait soon\n", 1},
      {"type a\\q\n", 1},
      {"type €\n", 1},
      {"down a b\n", 1},
      {"screen now\n", 1},
  };
  for (const BadLine& c : cases) {
    pc::ScriptedMachine m;
    std::ostringstream out;
    const std::optional<app::ScriptError> error = app::LoadScript(m, c.script, out);
    ASSERT_TRUE(error) << c.script;
    EXPECT_EQ(error->line, c.line) << c.script;
    EXPECT_TRUE(m.ScriptDone()) << c.script;
  }
}

TEST(Script, OutputCommandsRunWhenTheClockReachesThem) {
  pc::ScriptedMachine m;
  std::ostringstream out;
  ASSERT_FALSE(app::LoadScript(m, "pace 5\ntype hi\nwait 100\nsounds\n", out));
  m.Sound(1000);
  EXPECT_EQ(m.ReadKey(), 'h');
  EXPECT_EQ(m.ReadKey(), 'i');
  EXPECT_EQ(out.str(), "");
  // No third key exists, so this read runs the clock through the wait and past sounds before it
  // throws.
  EXPECT_THROW(m.ReadKey(), pc::ScriptExhausted);
  EXPECT_EQ(m.NowMs(), 120u);
  EXPECT_EQ(out.str(), "t=0 1000\n");
}

}  // namespace
}  // namespace tasto
