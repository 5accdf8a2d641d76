#include "files/safe_file.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tasto::files {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The names in dir other than the ones given.
std::vector<std::string> OtherEntries(const TempDir& dir, std::initializer_list<std::string> known) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST(SafeFileRead, TakesRegularFilesUpToTheCapOnly) {
  TempDir dir;
  dir.Write("small", "abc");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  fs::create_symlink("/dev/zero", dir.Path() / "zero");
  fs::create_symlink(dir.File("small"), dir.Path() / "link");
  // A large file costs nothing to make: its blocks are never written.
  dir.Write("large", "");
  ASSERT_EQ(::truncate(dir.File("large").c_str(), 1 << 30), 0);

  const struct {
    std::string name;
    std::size_t cap;
    Fault fault;
    int error;
  } cases[] = {
      {"small", 3, Fault::kNone, 0},
      {"link", 3, Fault::kNone, 0},  // a link to a regular file reads that file
      {"small", 2, Fault::kTooLarge, 0},
      {"large", 4 << 20, Fault::kTooLarge, 0},
      {"pipe", 100, Fault::kNotRegular, 0},  // without a writer: no wait
      {"zero", 100, Fault::kNotRegular, 0},  // a device never ends
      {"folder", 100, Fault::kSystem, EISDIR},
      {"missing", 100, Fault::kSystem, ENOENT},
  };
  for (const auto& c : cases) {
    const ReadResult read = ReadRegularFile(dir.File(c.name), c.cap);
    EXPECT_EQ(read.outcome.fault, c.fault) << c.name;
    EXPECT_EQ(read.outcome.error, c.error) << c.name;
    EXPECT_EQ(read.content, c.fault == Fault::kNone ? "abc" : "") << c.name;
  }
}

TEST(SafeFileReplace, PlantedLinksAndFilesBesideTheTargetAreNeverTouched) {
  TempDir dir;
  dir.Write("victim", "precious");
  dir.Write("TAST.CFG", "old");
  // What a save with a fixed temporary name would have written through or over.
  fs::create_symlink(dir.File("victim"), dir.Path() / "TAST.CFG.tmp");
  fs::create_hard_link(dir.File("victim"), dir.Path() / ".TAST.CFG.tmp");
  dir.Write("TAST.CFG.new", "a file of the user's");
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "TAST.CFG.tmp"));
  EXPECT_EQ(dir.Read("TAST.CFG.new"), "a file of the user's");
  EXPECT_EQ(OtherEntries(dir, {"victim", "TAST.CFG", "TAST.CFG.tmp", ".TAST.CFG.tmp", "TAST.CFG.new"}),
            std::vector<std::string>{});
}

TEST(SafeFileReplace, StaleTemporariesOfTheSameFileAreRemovedAndNothingElse) {
  TempDir dir;
  dir.Write("TAST.CFG", "old");
  dir.Write(".TAST.CFG.tmp-a1B2c3", "left by a killed save");
  dir.Write(".TAST.L32.tmp-a1B2c3", "another file's");
  dir.Write(".TAST.CFG.tmp-toolong", "not a name of ours");
  fs::create_symlink(dir.File("TAST.CFG"), dir.Path() / ".TAST.CFG.tmp-linkxx");
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");
  EXPECT_FALSE(fs::exists(dir.Path() / ".TAST.CFG.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(dir.Path() / ".TAST.L32.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(dir.Path() / ".TAST.CFG.tmp-toolong"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / ".TAST.CFG.tmp-linkxx"));  // never followed or removed

  EXPECT_TRUE(IsTemporaryName(".TAST.CFG.tmp-Zz09aa", "TAST.CFG"));
  EXPECT_FALSE(IsTemporaryName(".TAST.CFG.tmp-Zz09a-", "TAST.CFG"));
  EXPECT_FALSE(IsTemporaryName("TAST.CFG.tmp-Zz09aa", "TAST.CFG"));
}

TEST(SafeFileReplace, KeepsTheModeOfTheOldFileAndGivesANewOneTheUsualMode) {
  TempDir dir;
  dir.Write("private", "old");
  ASSERT_EQ(::chmod(dir.File("private").c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFile(dir.File("private"), "new", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(ModeOf(dir.File("private")) & 07777, 0600u);
  ASSERT_EQ(::chmod(dir.File("private").c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFile(dir.File("private"), "newer", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(ModeOf(dir.File("private")) & 07777, 0640u);

  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFile(dir.File("fresh"), "x", SpecialTarget::kRefuse).ok());
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir.File("fresh")) & 07777, 0644u);
  EXPECT_EQ(dir.Read("fresh"), "x");
}

TEST(SafeFileReplace, ALinkIsSavedThroughAndStaysALink) {
  TempDir dir;
  fs::create_directory(dir.Path() / "elsewhere");
  dir.Write("elsewhere/real.cfg", "old");
  fs::create_symlink("elsewhere/real.cfg", dir.Path() / "TAST.CFG");  // relative, as users make them
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse).ok());
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "TAST.CFG"));
  EXPECT_EQ(dir.Read("elsewhere/real.cfg"), "new");
  // A link whose file does not exist yet creates it there.
  fs::create_symlink("elsewhere/later.cfg", dir.Path() / "LATER");
  ASSERT_TRUE(ReplaceFile(dir.File("LATER"), "made", SpecialTarget::kRefuse).ok());
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "LATER"));
  EXPECT_EQ(dir.Read("elsewhere/later.cfg"), "made");
  // A loop of links is an error, not a hang.
  fs::create_symlink("loop2", dir.Path() / "loop1");
  fs::create_symlink("loop1", dir.Path() / "loop2");
  const Outcome loop = ReplaceFile(dir.File("loop1"), "x", SpecialTarget::kRefuse);
  EXPECT_EQ(loop.fault, Fault::kSystem);
  EXPECT_EQ(loop.error, ELOOP);
}

TEST(SafeFileReplace, ReadOnlyFilesFoldersAndSpecialFilesAreRefusedForRootToo) {
  TempDir dir;
  dir.Write("readonly", "old");
  ASSERT_EQ(::chmod(dir.File("readonly").c_str(), 0444), 0);
  fs::create_directory(dir.Path() / "folder");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);

  const Outcome readonly = ReplaceFile(dir.File("readonly"), "new", SpecialTarget::kWriteInto);
  EXPECT_EQ(readonly.fault, Fault::kReadOnly);
  EXPECT_EQ(dir.Read("readonly"), "old");
  const Outcome folder = ReplaceFile(dir.File("folder"), "new", SpecialTarget::kWriteInto);
  EXPECT_EQ(folder.error, EISDIR);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  EXPECT_EQ(ReplaceFile(dir.File("pipe"), "new", SpecialTarget::kRefuse).fault, Fault::kNotRegular);
  // Written into, a pipe without a reader is an error at once rather than a wait.
  const Outcome pipe = ReplaceFile(dir.File("pipe"), "new", SpecialTarget::kWriteInto);
  EXPECT_EQ(pipe.error, ENXIO);
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "pipe"));
  EXPECT_EQ(OtherEntries(dir, {"readonly", "folder", "pipe"}), std::vector<std::string>{});
}

TEST(SafeFileReplace, ADeviceIsWrittenIntoNeverReplaced) {
  // /dev/full takes the open and refuses every byte, as a full disk does.
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const Outcome full = ReplaceFile("/dev/full", "content", SpecialTarget::kWriteInto);
  EXPECT_EQ(full.fault, Fault::kSystem);
  EXPECT_EQ(full.error, ENOSPC);
  EXPECT_EQ(Describe(full), "No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(ReplaceFile("/dev/null", "content", SpecialTarget::kWriteInto).ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(ReplaceFile("/dev/null", "content", SpecialTarget::kRefuse).fault, Fault::kNotRegular);
}

TEST(SafeFileReplace, AReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not stop root (run again unprivileged)";
  TempDir dir;
  dir.Write("TAST.CFG", "old content, longer than the new");
  ASSERT_EQ(::chmod(dir.File("TAST.CFG").c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(dir.File("TAST.CFG").c_str(), &before), 0);
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
  const Outcome rewritten = ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse);
  // A file that is not there cannot be made in such a folder.
  const Outcome created = ReplaceFile(dir.File("OTHER"), "new", SpecialTarget::kRefuse);
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(rewritten.ok()) << Describe(rewritten);
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(dir.File("TAST.CFG").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(created.fault, Fault::kSystem);
  EXPECT_EQ(created.error, EACCES);
  EXPECT_FALSE(fs::exists(dir.Path() / "OTHER"));
}

}  // namespace
}  // namespace tasto::files
