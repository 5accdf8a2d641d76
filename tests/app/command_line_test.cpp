#include "app/command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tasto::app {
namespace {

struct Parsed {
  std::optional<int> exit;
  std::string out, err;
};

template <class Command, class Parse>
Parsed ParseWith(Parse parse, const std::vector<std::string>& args, Command& command) {
  std::ostringstream out, err;
  const std::optional<int> exit = parse(args, command, out, err);
  return {exit, out.str(), err.str()};
}

TEST(WindowCommandLine, TakesOnlyHelpVersionNoIntroAndTerminal) {
  WindowCommand plain;
  const Parsed none = ParseWith(ParseWindowCommand, {}, plain);
  EXPECT_FALSE(none.exit);
  EXPECT_FALSE(plain.no_intro);
  EXPECT_EQ(none.out + none.err, "");

  WindowCommand no_intro;
  EXPECT_FALSE(ParseWith(ParseWindowCommand, {"--no-intro"}, no_intro).exit);
  EXPECT_TRUE(no_intro.no_intro);
  EXPECT_FALSE(no_intro.terminal);

  WindowCommand terminal;
  EXPECT_FALSE(ParseWith(ParseWindowCommand, {"--terminal", "--no-intro"}, terminal).exit);
  EXPECT_TRUE(terminal.terminal);
  EXPECT_TRUE(terminal.no_intro);

  WindowCommand command;
  const Parsed help = ParseWith(ParseWindowCommand, {"--help"}, command);
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("--no-intro"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--terminal"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("XDG_DATA_HOME"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const Parsed version = ParseWith(ParseWindowCommand, {"--version"}, command);
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out, std::string("tastopisarz ") + kVersion + "\n");

  // Whatever else is on the line is a usage error, on stderr, with exit code 2.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--intro"}, {"-x"}, {"TAST.CFG"}, {"--no-intro=yes"}, {"--no-intro", "--no-intro", "x"},
           {"--terminal=kitty"}}) {
    WindowCommand ignored;
    const Parsed run = ParseWith(ParseWindowCommand, bad, ignored);
    EXPECT_EQ(run.exit, 2) << bad[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: tastopisarz"), std::string::npos) << run.err;
  }
}

TEST(ReplayCommandLine, ReadsItsOptionsAndTwoOperands) {
  ReplayCommand command;
  const Parsed run = ParseWith(ParseReplayCommand,
                         {"--seed", "7", "--time", "08:30:15.50", "--card", "hercules", "--no-intro", "dir", "s.script"},
                         command);
  ASSERT_FALSE(run.exit) << run.err;
  EXPECT_EQ(command.seed, 7u);
  EXPECT_EQ(command.start_time_of_day_ms, ((8u * 60 + 30) * 60 + 15) * 1000 + 500);
  EXPECT_EQ(command.card, pc::DisplayCard::kHercules);
  EXPECT_TRUE(command.no_intro);
  EXPECT_EQ(command.dir, "dir");
  EXPECT_EQ(command.script, "s.script");

  ReplayCommand plain;
  ASSERT_FALSE(ParseWith(ParseReplayCommand, {"dir", "s.script"}, plain).exit);
  EXPECT_FALSE(plain.seed);
  EXPECT_EQ(plain.start_time_of_day_ms, 12u * 3600 * 1000);
  EXPECT_EQ(plain.card, pc::DisplayCard::kVga);
  EXPECT_FALSE(plain.no_intro);

  const std::vector<std::vector<std::string>> bad = {
      {},
      {"dir"},
      {"dir", "s", "extra"},
      {"--seed", "dir", "s"},
      {"--seed", "-1", "dir", "s"},
      {"--seed", "x7", "dir", "s"},
      {"--time", "24:00:00.00", "dir", "s"},
      {"--time", "12:00:00", "dir", "s"},
      {"--time", "12:00:00.00x", "dir", "s"},
      {"--card", "ega", "dir", "s"},
      {"--sed", "1", "dir", "s"},
  };
  for (const auto& args : bad) {
    ReplayCommand ignored;
    const Parsed bad_run = ParseWith(ParseReplayCommand, args, ignored);
    EXPECT_EQ(bad_run.exit, 2) << ::testing::PrintToString(args);
    EXPECT_NE(bad_run.err.find("usage: tastopisarz-replay"), std::string::npos) << bad_run.err;
  }
  ReplayCommand ignored;
  const Parsed help = ParseWith(ParseReplayCommand, {"--help"}, ignored);
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("--no-intro"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace tasto::app
