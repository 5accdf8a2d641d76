/*
 * Checks the conversion of lesson material between UTF-8 and Mazovia, first as plain functions and
 * then through the command line tool built on them. A conversion returns either the whole output
 * or a line, a column and a problem with the output left empty. RunTool calls the tool in process
 * with string streams, so its exit code and both outputs can be compared. The tool tests then look
 * at the directory as well: a fault must leave the old output as it was, and special files must
 * stay what they are.
 */
#include "material/text_convert.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/text_tool.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto {
namespace {

// UTF-8 in Mazovia bytes, worked out by the code page's own conversion.
std::string M(std::string_view utf8) { return text::Utf8ToMazovia(utf8).bytes; }

// LF, CR and CR LF each become CR LF, but a last line without an end gets none, and a BOM is
// dropped. The row of żółw gives its bytes by hand, so it does not lean on the conversion that M
// uses.
TEST(MaterialConversion, TurnsUtf8IntoMazoviaWithCrLf) {
  const struct {
    std::string utf8;
    std::string mazovia;
  } cases[] = {
      {"Zażółć gęślą jaźń\n", M("Zażółć gęślą jaźń") + "\r\n"},
      {"ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż", M("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż")},
      {"żółw\n", "\xA7\xA2\x92w\r\n"},
      {"a\r\nb\rc\n\n", "a\r\nb\r\nc\r\n\r\n"},
      {"\xEF\xBB\xBFkot\n", "kot\r\n"},
      {"!@#$%^&*()_+{}:\"<>?-=[];',./\n", "!@#$%^&*()_+{}:\"<>?-=[];',./\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const MaterialConversion converted = MaterialFromUtf8(c.utf8);
    EXPECT_TRUE(converted.ok) << c.utf8 << ": " << converted.problem;
    EXPECT_EQ(converted.output, c.mazovia) << c.utf8;
  }
}

// 0x1A at the end of the text is an end mark and leaves no trace in the output. A last line
// without an end stays so here too.
TEST(MaterialConversion, TurnsMazoviaIntoUtf8WithLf) {
  const struct {
    std::string mazovia;
    std::string utf8;
  } cases[] = {
      {M("Źdźbło trawy") + "\r\n", "Źdźbło trawy\n"},
      {"a\r\nb\rc\n", "a\nb\nc\n"},
      {"koniec\r\n\x1A", "koniec\n"},
      {"bez konca", "bez konca"},
  };
  for (const auto& c : cases) {
    const MaterialConversion converted = MaterialToUtf8(c.mazovia);
    EXPECT_TRUE(converted.ok) << c.utf8 << ": " << converted.problem;
    EXPECT_EQ(converted.output, c.utf8);
  }
}

// A fault gives no partial output. 0x1A is refused when text follows it, whereas the same byte at
// the end of a file passes. The string with a NUL needs its length given, as the constructor would
// stop at the NUL otherwise.
TEST(MaterialConversion, ReportsTheFirstCharacterAtFault) {
  // 80 characters; the fault is placed at column 80, the first one past the limit.
  const std::string long_line = std::string(79, 'x') + "y\n";
  const struct {
    bool from_utf8;
    std::string input;
    // Columns count characters, not bytes, on the way from UTF-8: in "źle \xC5" the broken byte is
    // column 5, though ź takes two bytes.
    std::size_t line, column;
    std::string problem_part;
  } cases[] = {
      {true, "ala\nma €uro\n", 2, 4, "U+20AC '€' has no Mazovia code"},
      {true, "ala\n\tkot\n", 2, 1, "U+0009 is not a character"},
      {true, "zażółć\nc:\\dos\n", 2, 3, "U+005C '\\'"},
      {true, "a~b", 1, 2, "'~'"},
      {true, "a`b|c", 1, 2, "'`'"},
      {true, "ä", 1, 1, "U+00E4"},           // has a Mazovia code, but no key types it
      {true, "─", 1, 1, "U+2500"},           // a box line
      {true, "ok\nźle \xC5\n", 2, 5, "malformed UTF-8"},
      {true, long_line, 1, 80, "line longer than 79 characters"},
      {false, "ala\r\nma\tkota\r\n", 2, 3, "byte 0x09"},
      {false, "ala\r\n\xC4\xC4\r\n", 2, 1, "byte 0xC4 (U+2500 '─')"},
      {false, "a\x1A" "b", 1, 2, "byte 0x1A"},
      {false, "\x84", 1, 1, "byte 0x84 (U+00E4 'ä')"},
      // A control byte is named by its own code point, not by a glyph a screen gives it.
      {false, std::string("ab\0c", 4), 1, 3, "byte 0x00 (U+0000) is not"},
      {false, "a\x07", 1, 2, "byte 0x07 (U+0007) is not"},
      // Surrogates and overlong forms are no UTF-8, and a message never echoes them.
      {true, "ok \xED\xA0\x80", 1, 4, "malformed UTF-8"},
      {true, "\xE0\x81\x81", 1, 1, "malformed UTF-8"},
  };
  for (const auto& c : cases) {
    const MaterialConversion converted = c.from_utf8 ? MaterialFromUtf8(c.input) : MaterialToUtf8(c.input);
    EXPECT_FALSE(converted.ok) << c.input;
    EXPECT_EQ(converted.output, "") << c.input;
    EXPECT_EQ(converted.line, c.line) << c.input;
    EXPECT_EQ(converted.column, c.column) << c.input;
    EXPECT_NE(converted.problem.find(c.problem_part), std::string::npos) << c.input << ": " << converted.problem;
  }
  // Long lines are refused on the way in only, so that a file can be got out and mended.
  EXPECT_TRUE(MaterialToUtf8(std::string(85, 'x') + "\r\n").ok);
}

TEST(MaterialConversion, EveryMaterialCharacterGoesThereAndBack) {
  std::string all;
  for (int code = 0; code < 256; ++code)
    // With a character after it, 26 is no end mark and is refused like any control code.
    if (MaterialToUtf8(std::string(1, static_cast<char>(code)) + "x").ok) all += static_cast<char>(code);
  // 111 in all. The two line ends pass as line ends and are left out below, where each character
  // needs a line to itself.
  ASSERT_EQ(all.size(), 109u + 2);  // and CR and LF
  std::string lines;  // one character a line
  for (char c : all)
    if (c != '\r' && c != '\n') lines += std::string(1, c) + "\r\n";
  const MaterialConversion utf8 = MaterialToUtf8(lines);
  ASSERT_TRUE(utf8.ok);
  const MaterialConversion back = MaterialFromUtf8(utf8.output);
  ASSERT_TRUE(back.ok) << back.problem;
  EXPECT_EQ(back.output, lines);
}

// The command line tool, run in process.
struct ToolRun {
  // The tests below expect 0 for success, 1 for a fault in the text, 2 for wrong usage and 3 for a
  // file that cannot be read or written.
  int code;
  std::string out, err;
};

ToolRun RunTool(const std::vector<std::string>& args, const std::string& standard_input = "") {
  std::istringstream in(standard_input);
  std::ostringstream out, err;
  const int code = app::RunTextTool(args, in, out, err);
  return {code, out.str(), err.str()};
}

// lstat looks at a link itself and not at its target. If it fails, the failure is recorded and the
// zeroed struct gives mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(TextTool, ConvertsToStandardOutputOrToAFile) {
  testing::TempDir dir;
  dir.Write("in.txt", "Łódź\nżółw\n");
  const std::string mazovia = M("Łódź") + "\r\n" + M("żółw") + "\r\n";

  const ToolRun to_stdout = RunTool({"--from-utf8", dir.File("in.txt")});
  EXPECT_EQ(to_stdout.code, 0);
  EXPECT_EQ(to_stdout.out, mazovia);
  EXPECT_EQ(to_stdout.err, "");

  dir.Write("TAST.L32", "stara tresc");
  EXPECT_EQ(RunTool({"--from-utf8", dir.File("in.txt"), "-o", dir.File("TAST.L32")}).code, 0);
  EXPECT_EQ(dir.Read("TAST.L32"), mazovia);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // no temporary left

  const ToolRun back = RunTool({"-o", dir.File("out.txt"), "--to-utf8", dir.File("TAST.L32")});
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(back.out, "");
  EXPECT_EQ(dir.Read("out.txt"), "Łódź\nżółw\n");
}

// The first line is in order and the fault stands in the second, so a tool that wrote while
// converting would leave half an output behind.
TEST(TextTool, AFaultWritesNothingAndKeepsTheOldOutput) {
  testing::TempDir dir;
  dir.Write("in.txt", "dobry wiersz\nzły\twiersz\n");
  dir.Write("TAST.L34", "stara tresc");
  const ToolRun to_file = RunTool({"--from-utf8", dir.File("in.txt"), "-o", dir.File("TAST.L34")});
  EXPECT_EQ(to_file.code, 1);
  // ł is two bytes but one column, so the tab after zły is column 4.
  EXPECT_EQ(to_file.err, dir.File("in.txt") + ":2:4: U+0009 is not a character that a key of the course types\n");
  EXPECT_EQ(dir.Read("TAST.L34"), "stara tresc");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // no temporary left

  const ToolRun to_stdout = RunTool({"--from-utf8", dir.File("in.txt")});
  EXPECT_EQ(to_stdout.code, 1);
  EXPECT_EQ(to_stdout.out, "");
}

TEST(TextTool, UsageAndFileErrorsHaveTheirExitCodes) {
  testing::TempDir dir;
  dir.Write("in.txt", "kot\n");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err_part;
  } cases[] = {
      {{}, 2, "usage: tastopisarz-text"},
      {{"--from-utf8"}, 2, "usage:"},
      {{"--to-utf8", dir.File("in.txt"), "--from-utf8", dir.File("in.txt")}, 2, "usage:"},
      {{"--from-utf8", dir.File("in.txt"), "-o"}, 2, "usage:"},
      {{"--from-utf8", dir.File("in.txt"), "extra"}, 2, "usage:"},
      {{"--frm-utf8", dir.File("in.txt")}, 2, "usage:"},
      {{"--from-utf8", dir.File("missing.txt")}, 3, "missing.txt: cannot read"},
      {{"--from-utf8", dir.File("in.txt"), "-o", dir.File("no/such/dir/out")}, 3, "cannot write"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.code, c.code) << ::testing::PrintToString(c.args);
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Help that was asked for goes to standard output with code 0; the usage shown after a wrong
  // call goes to standard error with code 2.
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--to-utf8 FILE"), std::string::npos);
  EXPECT_NE(help.out.find("Exit codes"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("tastopisarz-text ") + app::kVersion + "\n");
}

TEST(TextTool, TakesARegularFileOrStandardInputAndNothingElse) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  // No one writes to this pipe, so opening it to read in the usual blocking way would hang the
  // test.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // A link to an endless device: judged by its target, and refused before reading, which would not
  // end.
  fs::create_symlink("/dev/zero", dir.Path() / "zero");
  dir.Write("huge", "");
  // 1 << 30 is 1 GiB. Growing the file by truncate sets its size without writing the data.
  ASSERT_EQ(::truncate(dir.File("huge").c_str(), 1 << 30), 0);
  const struct {
    std::string input;
    std::string err;
  } refused[] = {
      {dir.File("folder"), dir.File("folder") + ": cannot read: Is a directory\n"},
      {dir.File("pipe"), dir.File("pipe") + ": cannot read: not a regular file\n"},  // no wait
      {dir.File("zero"), dir.File("zero") + ": cannot read: not a regular file\n"},
      {dir.File("huge"), dir.File("huge") + ": cannot read: larger than the limit\n"},
  };
  for (const auto& c : refused) {
    const ToolRun run = RunTool({"--to-utf8", c.input});
    EXPECT_EQ(run.code, 3) << c.input;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  const ToolRun piped = RunTool({"--from-utf8", "-"}, "żółw\n");
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, M("żółw") + "\r\n");
  EXPECT_EQ(RunTool({"--from-utf8", "-"}, "a\tb").err, "standard input:1:2: U+0009 is not a character that a key of the course types\n");
  // A name that is no UTF-8 is shown escaped, never as raw bytes.
  EXPECT_EQ(RunTool({"--to-utf8", dir.File("bad\xFF\x1B[2Jname")}).err,
            dir.File("bad\\xFF\\x1B[2Jname") + ": cannot read: No such file or directory\n");
}

TEST(TextTool, AnOutputKeepsItsModeAndADeviceOrPipeIsNeverReplaced) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  dir.Write("in.txt", "kot\n");
  dir.Write("TAST.L32", "stara tresc");
  ASSERT_EQ(::chmod(dir.File("TAST.L32").c_str(), 0600), 0);
  EXPECT_EQ(RunTool({"--from-utf8", dir.File("in.txt"), "-o", dir.File("TAST.L32")}).code, 0);
  EXPECT_EQ(dir.Read("TAST.L32"), "kot\r\n");
  // The mask takes off the file type bits and leaves the permissions.
  EXPECT_EQ(ModeOf(dir.File("TAST.L32")) & 07777, 0600u);

  // A pipe nobody reads: refused at once, and still a pipe.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  const ToolRun pipe = RunTool({"--from-utf8", dir.File("in.txt"), "-o", dir.File("pipe")});
  EXPECT_EQ(pipe.code, 3);
  // The system's answer when a pipe without a reader is opened for writing without waiting.
  EXPECT_EQ(pipe.err, dir.File("pipe") + ": cannot write: No such device or address\n");
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "pipe"));

  // A read-only output stays as it is, for root too.
  ASSERT_EQ(::chmod(dir.File("TAST.L32").c_str(), 0444), 0);
  // Permission bits do not hold root back, so the mode itself has to be looked at for this
  // refusal.
  const ToolRun readonly = RunTool({"--from-utf8", dir.File("in.txt"), "-o", dir.File("TAST.L32")});
  EXPECT_EQ(readonly.code, 3);
  EXPECT_EQ(readonly.err, dir.File("TAST.L32") + ": cannot write: the file is read-only\n");

  // Skips just what follows; the checks above have already run.
  if (!fs::is_character_file("/dev/null") || !fs::is_character_file("/dev/full"))
    GTEST_SKIP() << "no /dev/null and /dev/full on this system";
  EXPECT_EQ(RunTool({"--from-utf8", dir.File("in.txt"), "-o", "/dev/null"}).code, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A full disk is reported with its reason.
  const ToolRun full = RunTool({"--from-utf8", dir.File("in.txt"), "-o", "/dev/full"});
  // /dev/full can be opened, and a write to it fails for want of space, so the error shows up only
  // while writing or closing.
  EXPECT_EQ(full.code, 3);
  EXPECT_EQ(full.err, "/dev/full: cannot write: No space left on device\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace tasto
