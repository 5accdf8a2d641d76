/*
 * Checks how the command lines of the window program, the replay tool, the server and the progress
 * tool are read. ParseWith runs one parser on a list of arguments and gathers the exit code and
 * the text of both streams, while the parsed values land in a command object that the test owns.
 * An empty exit code means that the parse lets the program go on, so the tests check it along with
 * the values. The last test works from tables of arguments and expected first error lines, one
 * table for each parser.
 */
#include "app/command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/host_preferences.h"

namespace tasto::app {
namespace {

// What one parse left behind. exit is empty when the program should go on, 0 after --help or
// --version, and 2 after a usage error.
struct Parsed {
  std::optional<int> exit;
  std::string out, err;
};

template <class Command, class Parse>
Parsed ParseWith(Parse parse, const std::vector<std::string>& args, Command& command) {
  // New streams for each call, so the text of one parse cannot leak into the checks of the next.
  std::ostringstream out, err;
  const std::optional<int> exit = parse(args, command, out, err);
  return {exit, out.str(), err.str()};
}

TEST(WindowCommandLine, TakesOnlyHelpVersionNoIntroAndTerminal) {
  WindowCommand plain;
  const Parsed none = ParseWith(ParseWindowCommand, {}, plain);
  EXPECT_FALSE(none.exit);
  EXPECT_FALSE(plain.no_intro);
  // The joined text is empty only when both streams are, so one check covers the two.
  EXPECT_EQ(none.out + none.err, "");

  WindowCommand no_intro;
  EXPECT_FALSE(ParseWith(ParseWindowCommand, {"--no-intro"}, no_intro).exit);
  EXPECT_TRUE(no_intro.no_intro);
  EXPECT_FALSE(no_intro.terminal);

  WindowCommand terminal;
  EXPECT_FALSE(ParseWith(ParseWindowCommand, {"--terminal", "--no-intro"}, terminal).exit);
  EXPECT_TRUE(terminal.terminal);
  EXPECT_TRUE(terminal.no_intro);

  // Shared by --help and --version below, which are judged by exit code and text alone, not by the
  // fields of the command.
  WindowCommand command;
  const Parsed help = ParseWith(ParseWindowCommand, {"--help"}, command);
  // An empty optional is unequal to 0, so this also proves that --help ends the run instead of
  // letting the window open.
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("--no-intro"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--terminal"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("XDG_DATA_HOME"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const Parsed version = ParseWith(ParseWindowCommand, {"--version"}, command);
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out, std::string("tastopisarz ") + kVersion + "\n");

  // Whatever else is on the line is a usage error, on stderr, with exit code 2.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--intro", "--no-intro"},
                                             {"-x"},
                                             {"TAST.CFG"},
                                             {"--no-intro=yes"},
                                             {"--no-intro", "--no-intro", "x"},
                                             {"--terminal=kitty"},
                                             {"--polish-letters=left-alt"},
                                             {"--polish-letters"},
                                             {"--intro=yes"}}) {
    WindowCommand ignored;
    const Parsed run = ParseWith(ParseWindowCommand, bad, ignored);
    // Each row above has at least one argument, so bad[0] exists. A row with no arguments would
    // need another message here, such as the PrintToString of the replay test.
    EXPECT_EQ(run.exit, 2) << bad[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: tastopisarz"), std::string::npos) << run.err;
  }
}

// The preferences' options, the same in the program and the replay tool; what is not given
// stays unset for the preferences file to decide.
TEST(WindowCommandLine, TakesThePreferencesOptions) {
  WindowCommand plain;
  ASSERT_FALSE(ParseWith(ParseWindowCommand, {}, plain).exit);
  // Unset is a state of its own here, distinct from either way of typing the letters; a default
  // filled in by the parser would fail this check.
  EXPECT_FALSE(plain.polish_letters);
  EXPECT_FALSE(plain.intro);
  WindowCommand right;
  ASSERT_FALSE(ParseWith(ParseWindowCommand, {"--polish-letters=right-alt", "--intro"}, right).exit);
  EXPECT_EQ(right.polish_letters, PolishLetterAlt::kRightAlt);
  EXPECT_TRUE(right.intro);
  // --intro and --no-intro set separate fields, so asking for the introduction must leave the
  // other one false.
  EXPECT_FALSE(right.no_intro);
  WindowCommand other;
  // The value stands as an argument of its own here, after an equals sign above; both forms have
  // to work.
  ASSERT_FALSE(ParseWith(ParseWindowCommand, {"--polish-letters", "other-hand-alt"}, other).exit);
  EXPECT_EQ(other.polish_letters, PolishLetterAlt::kOtherHand);
  ReplayCommand replay;
  ASSERT_FALSE(
      ParseWith(ParseReplayCommand, {"--polish-letters=right-alt", "--intro", "d", "s"}, replay).exit);
  EXPECT_EQ(replay.polish_letters, PolishLetterAlt::kRightAlt);
  EXPECT_TRUE(replay.intro);
  // Each option is accepted alone, so the error comes from the pair. The command still holds the
  // values of the parse above, which does no harm, as only the exit code and the message are
  // looked at.
  const Parsed both = ParseWith(ParseReplayCommand, {"--intro", "--no-intro", "d", "s"}, replay);
  EXPECT_EQ(both.exit, 2);
  EXPECT_NE(both.err.find("--intro and --no-intro"), std::string::npos) << both.err;

  // --help lists every preference with its values.
  WindowCommand command;
  const Parsed help = ParseWith(ParseWindowCommand, {"--help"}, command);
  // The list comes from the preferences' own table, so a key or value added there must show up in
  // the help without a change to this test.
  for (const PreferenceKey& key : kPreferenceKeys) {
    EXPECT_NE(help.out.find(std::string(key.key) + " = "), std::string::npos) << key.key << help.out;
    for (std::string_view value : key.values) {
      // An empty string is found at the start of whatever text is searched, so checking for it
      // would prove nothing.
      if (value.empty()) continue;
      EXPECT_NE(help.out.find(value), std::string::npos) << value;
    }
  }
  EXPECT_NE(help.out.find("tastopisarz.ini"), std::string::npos);
  const Parsed replay_help = ParseWith(ParseReplayCommand, {"--help"}, replay);
  // The replay tool takes its folder as an operand, and its help places the preferences file
  // inside that DIR.
  EXPECT_NE(replay_help.out.find("DIR/tastopisarz.ini"), std::string::npos) << replay_help.out;
  EXPECT_NE(replay_help.out.find("--polish-letters"), std::string::npos);
}

TEST(ReplayCommandLine, ReadsItsOptionsAndTwoOperands) {
  ReplayCommand command;
  const Parsed run = ParseWith(ParseReplayCommand,
                         {"--seed", "7", "--time", "08:30:15.50", "--card", "hercules", "--no-intro", "dir", "s.script"},
                         command);
  ASSERT_FALSE(run.exit) << run.err;
  EXPECT_EQ(command.seed, 7u);
  // 08:30:15.50 is 510 minutes, then 30615 seconds, then 30615500 ms; the part after the point
  // counts hundredths, so 50 adds 500 ms.
  EXPECT_EQ(command.start_time_of_day_ms, ((8u * 60 + 30) * 60 + 15) * 1000 + 500);
  EXPECT_EQ(command.card, pc::DisplayCard::kHercules);
  EXPECT_TRUE(command.no_intro);
  EXPECT_EQ(command.dir, "dir");
  EXPECT_EQ(command.script, "s.script");

  ReplayCommand plain;
  ASSERT_FALSE(ParseWith(ParseReplayCommand, {"dir", "s.script"}, plain).exit);
  EXPECT_FALSE(plain.seed);
  // With no --time the clock starts at noon, 43200000 ms after midnight.
  EXPECT_EQ(plain.start_time_of_day_ms, 12u * 3600 * 1000);
  EXPECT_EQ(plain.card, pc::DisplayCard::kVga);
  EXPECT_FALSE(plain.no_intro);

  // Too few and too many operands, then bad options. In the row of --seed, dir and s the option
  // takes dir as its value, which is no number. 24:00:00.00 is just past the last time of a day,
  // and 12:00:00 lacks the hundredths.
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

// Every kind of usage error CLI11 finds gets our own reason, naming what is at fault (CLI11's
// own texts are English only, and some name an option without its dashes).
TEST(CommandLines, UsageErrorsGiveOurOwnReasons) {
  // reason is the whole first line of the error text, with the program's name in front and the
  // line end included.
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // clang-format off
  const std::vector<Case> window = {
      {{"-x"},                      "tastopisarz: unexpected argument: -x\n"},
      {{"TAST.CFG", "x"},           "tastopisarz: unexpected argument: TAST.CFG x\n"},
      {{"--no-intro=yes"},          "tastopisarz: --no-intro takes no value\n"},
      {{"--terminal=kitty"},        "tastopisarz: --terminal takes no value\n"},
      {{"--polish-letters"},        "tastopisarz: --polish-letters needs a value\n"},
      {{"--polish-letters=left"},   "tastopisarz: --polish-letters: not a way of typing Polish letters: left\n"},
  };
  // With no operands at all only DIR is named; SCRIPT is named once DIR is there.
  const std::vector<Case> replay = {
      {{},                          "tastopisarz-replay: DIR is missing\n"},
      {{"d"},                       "tastopisarz-replay: SCRIPT is missing\n"},
      {{"--seed", "x7", "d", "s"},  "tastopisarz-replay: --seed: not a valid value: x7\n"},
      {{"--seed", "-1", "d", "s"},  "tastopisarz-replay: --seed: not a valid value: -1\n"},
      {{"d", "s", "--seed"},        "tastopisarz-replay: --seed needs a value\n"},
  };
  // 0 lies just below the range from 1 to 100000, while 2x starts as a number but does not end as
  // one.
  const std::vector<Case> server = {
      {{"dodaj-nauczyciela"},               "tastopisarz-serwer: NAME is missing\n"},
      {{"dodaj-nauczyciela", "a", "b"},     "tastopisarz-serwer: unexpected argument: b\n"},
      {{"--rate-per-address", "0"},         "tastopisarz-serwer: --rate-per-address: not a number from 1 to 100000: 0\n"},
      {{"--rate-per-address", "2x"},        "tastopisarz-serwer: --rate-per-address: not a number from 1 to 100000: 2x\n"},
  };
  const std::vector<Case> progress = {
      {{"--klasa"},                 "tastopisarz-postepy: --klasa needs a value\n"},
      {{"-o"},                      "tastopisarz-postepy: -o needs a value\n"},
  };
  // clang-format on
  const auto check = [](const std::vector<Case>& cases, auto parse, auto command) {
    // One command object serves all the rows of a table, so a row may find values left by an
    // earlier one; only the exit code and the error text are compared.
    for (const Case& c : cases) {
      const Parsed run = ParseWith(parse, c.args, command);
      EXPECT_EQ(run.exit, 2) << ::testing::PrintToString(c.args);
      // find gives the place of the first line end, and the 1 added keeps that line end in the
      // comparison. Without a line end npos + 1 wraps to 0, the piece is empty and the check
      // fails.
      EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.reason) << ::testing::PrintToString(c.args);
      // The search covers the usage text after the reason as well, so that text cannot use these
      // words either.
      for (const char* words : {"not expected", "required", "Could not", "Expected", "disallowed"})
        EXPECT_EQ(run.err.find(words), std::string::npos) << run.err;  // none of CLI11's own reasons
    }
  };
  // The parsers fill different command types, which is why check takes both the parser and the
  // command as auto.
  check(window, ParseWindowCommand, WindowCommand{});
  check(replay, ParseReplayCommand, ReplayCommand{});
  check(server, ParseServerCommand, ServerCommand{});
  check(progress, ParseProgressCommand, ProgressCommand{});
}

}  // namespace
}  // namespace tasto::app
