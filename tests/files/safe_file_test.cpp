/*
 * Checks reading, replacing, looking up and vetting files against a real file system, with links,
 * pipes, devices, folders and several processes. Each test that needs files builds them in its own
 * TempDir, makes the call, and compares the fault and errno of the outcome with what is then on
 * the disk. A save normally goes through a temporary file beside its target, so many tests also
 * list the folder to see that none is left over. Some cases depend on who runs them: permission
 * tests skip root, and the foreign-owner test needs root. Folder permissions and the umask are put
 * back before the assertions that follow.
 */
#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tasto::files {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Uses lstat, so a link reports its own type and not that of its target; tests rely on this to
// tell a replaced name from one written through. Callers mask with 07777 to drop the file type
// bits. If lstat fails, the zeroed struct makes the result 0.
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
    // Names are compared without following links, so dangling ones are listed too. An empty result
    // means that a save left nothing of its own behind.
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

  // The cap is inclusive: the three bytes of "small" pass with a cap of 3 and are refused with 2.
  // An errno comes with kSystem; the faults the layer decides for itself leave it at 0.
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
    // A refused read hands back no partial content, even for a file that is merely too large.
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
  // The symbolic link and the hard link both lead to these bytes, so finding them unchanged shows
  // that neither name was written through.
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "TAST.CFG.tmp"));
  EXPECT_EQ(dir.Read("TAST.CFG.new"), "a file of the user's");
  EXPECT_EQ(OtherEntries(dir, {"victim", "TAST.CFG", "TAST.CFG.tmp", ".TAST.CFG.tmp", "TAST.CFG.new"}),
            std::vector<std::string>{});
}

TEST(SafeFileReplace, StaleTemporariesOfTheSameFileAreRemovedAndNothingElse) {
  TempDir dir;
  dir.Write("TAST.CFG", "old");
  // A temporary is named with a dot, the target's name, ".tmp-" and six letters or digits. This
  // one fits for TAST.CFG; the next belongs to TAST.L32, and "toolong" has seven characters.
  dir.Write(".TAST.CFG.tmp-a1B2c3", "left by a killed save");
  dir.Write(".TAST.L32.tmp-a1B2c3", "another file's");
  dir.Write(".TAST.CFG.tmp-toolong", "not a name of ours");
  // The name fits the pattern, "linkxx" being six letters, so it is the file's type that must
  // spare it.
  fs::create_symlink(dir.File("TAST.CFG"), dir.Path() / ".TAST.CFG.tmp-linkxx");
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");
  EXPECT_FALSE(fs::exists(dir.Path() / ".TAST.CFG.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(dir.Path() / ".TAST.L32.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(dir.Path() / ".TAST.CFG.tmp-toolong"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / ".TAST.CFG.tmp-linkxx"));  // never followed or removed

  // The pattern on its own, without a disk: six letters or digits pass, a dash among the six
  // fails, and so does a missing leading dot.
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
  // A second, different mode shows that the bits come from the file being replaced and are not a
  // fixed 0600.
  ASSERT_EQ(::chmod(dir.File("private").c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFile(dir.File("private"), "newer", SpecialTarget::kRefuse).ok());
  EXPECT_EQ(ModeOf(dir.File("private")) & 07777, 0640u);

  // The umask is set so that the result does not depend on who runs the test: 0666 without the
  // bits of 022 is 0644. It belongs to the whole process, so the old one is put back right after
  // the save.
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
  // The link's text is relative, so it has to be resolved from the folder the link is in and not
  // from the current directory.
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
  // Root may open a file for writing whatever its permission bits say, so a refusal that holds for
  // root must come from looking at the mode. Allowing kWriteInto does not lift it either.
  ASSERT_EQ(::chmod(dir.File("readonly").c_str(), 0444), 0);
  fs::create_directory(dir.Path() / "folder");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);

  const Outcome readonly = ReplaceFile(dir.File("readonly"), "new", SpecialTarget::kWriteInto);
  EXPECT_EQ(readonly.fault, Fault::kReadOnly);
  EXPECT_EQ(dir.Read("readonly"), "old");
  const Outcome folder = ReplaceFile(dir.File("folder"), "new", SpecialTarget::kWriteInto);
  EXPECT_EQ(folder.error, EISDIR);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  // The pipe shows both policies: kRefuse turns it down for its type, while kWriteInto gets as far
  // as opening it and reports the error of the open.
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
  // The open succeeds and the write fails, so this checks that an error met after opening still
  // reaches the caller.
  EXPECT_EQ(full.fault, Fault::kSystem);
  EXPECT_EQ(full.error, ENOSPC);
  EXPECT_EQ(Describe(full), "No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(ReplaceFile("/dev/null", "content", SpecialTarget::kWriteInto).ok());
  // Root could rename a file over the device, so success alone is not enough; the name must still
  // be a device afterwards.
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
  // Without write permission on the folder no temporary can be created in it or renamed over the
  // target. What remains is to write into the existing file, whose own mode allows it.
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
  const Outcome rewritten = ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse);
  // A file that is not there cannot be made in such a folder.
  const Outcome created = ReplaceFile(dir.File("OTHER"), "new", SpecialTarget::kRefuse);
  // Put back before the assertions: a failing ASSERT leaves the function at once, and TempDir
  // could not then delete the files in a read-only folder.
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(rewritten.ok()) << Describe(rewritten);
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");
  struct stat after {};
  ASSERT_EQ(::stat(dir.File("TAST.CFG").c_str(), &after), 0);
  // The same inode shows that the old file was rewritten; renaming a temporary over it would have
  // brought a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(created.fault, Fault::kSystem);
  EXPECT_EQ(created.error, EACCES);
  EXPECT_FALSE(fs::exists(dir.Path() / "OTHER"));
}

TEST(SafeFileReplace, FourCopiesSavingAtOnceAllLandAndTheLastWholeFileWins) {
  TempDir dir;
  dir.Write("TAST.CFG", "old");
  constexpr int kCopies = 4, kSaves = 150;
  // Each copy's text is its own and long enough for a write and an fsync to take a while.
  const auto text_of = [](int copy, int save) {
    return "copy " + std::to_string(copy) + " save " + std::to_string(save) + "\n" +
           std::string(8192, 'a' + copy);
  };
  std::vector<pid_t> copies;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so the destructor of its copy of dir does not run and delete
    // the folder under the other copies. An exit status keeps eight bits, so the count of failures
    // is capped at 100 and cannot wrap round to 0.
    if (pid == 0) {
      int failed = 0;
      for (int save = 0; save < kSaves; ++save)
        if (!ReplaceFile(dir.File("TAST.CFG"), text_of(copy, save), SpecialTarget::kRefuse).ok()) ++failed;
      ::_exit(std::min(failed, 100));
    }
    copies.push_back(pid);
  }
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves of one copy";
  }
  const std::string last = dir.Read("TAST.CFG");
  bool whole = false;
  // Each copy saves in order, so whichever save landed last was some copy's final one, number 149.
  // The bodies are 8192 times 'a', 'b', 'c' or 'd', so a mixture of two saves matches none of the
  // four texts.
  for (int copy = 0; copy < kCopies; ++copy) whole = whole || last == text_of(copy, kSaves - 1);
  EXPECT_TRUE(whole) << last.substr(0, 20);
  // Six hundred saves, and none may leave its temporary behind or fail because another copy
  // removed it.
  EXPECT_EQ(OtherEntries(dir, {"TAST.CFG"}), std::vector<std::string>{});
}

TEST(SafeFileReplace, ATemporaryHeldByASaveUnderWayIsNotRemoved) {
  TempDir dir;
  dir.Write("TAST.CFG", "old");
  // "live01" fits the pattern of a temporary for TAST.CFG, so the lock taken below is all that
  // tells it from a stale one.
  dir.Write(".TAST.CFG.tmp-live01", "being written");
  const int held = ::open(dir.File(".TAST.CFG.tmp-live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The lock is another open file's; a fork's copy of it would be the same lock.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child's exit status carries the result: the save has to succeed although it finds a
  // temporary that it must leave alone.
  if (pid == 0) ::_exit(ReplaceFile(dir.File("TAST.CFG"), "new", SpecialTarget::kRefuse).ok() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir.Path() / ".TAST.CFG.tmp-live01"));
  ::close(held);
  // Closing the descriptor gave up the lock. The child had inherited a copy of it, but was waited
  // for above, so nothing holds the lock any longer.
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.CFG"), "newer", SpecialTarget::kRefuse).ok());
  EXPECT_FALSE(fs::exists(dir.Path() / ".TAST.CFG.tmp-live01"));  // stale once no save holds it
  EXPECT_EQ(dir.Read("TAST.CFG"), "newer");
}

TEST(SafeFileReplace, ANameReplacedAsANameNeverWritesThroughItsLink) {
  TempDir dir;
  dir.Write("victim", "precious");
  // Differs from the 0600 asked for below, so the mode found at the end cannot have been taken
  // from the link's target.
  ASSERT_EQ(::chmod(dir.File("victim").c_str(), 0644), 0);
  fs::create_symlink(dir.File("victim"), dir.Path() / "TAST.BAK");
  fs::create_symlink(dir.File("nowhere"), dir.Path() / "DANGLING");
  // With follow_link off the name itself is replaced, whatever it points to. Mode, owner and group
  // come from like, since the link has no mode worth keeping.
  const ReplaceOptions as_name{.follow_link = false, .like = Ownership{0600, ::geteuid(), ::getegid()}};
  ASSERT_TRUE(ReplaceFile(dir.File("TAST.BAK"), "copy", as_name).ok());
  ASSERT_TRUE(ReplaceFile(dir.File("DANGLING"), "copy", as_name).ok());
  EXPECT_EQ(dir.Read("victim"), "precious");
  // Saving through the dangling link would have created this file, as the LATER link does in the
  // test of links that are followed.
  EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
  for (const char* name : {"TAST.BAK", "DANGLING"}) {
    EXPECT_TRUE(S_ISREG(ModeOf(dir.File(name)))) << name;
    EXPECT_EQ(ModeOf(dir.File(name)) & 07777, 0600u) << name;
    EXPECT_EQ(dir.Read(name), "copy");
  }
}

// A folder and links of another user, made as root with lchown; skipped for others.
TEST(SafeFileTrust, LinksAndFoldersOfAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  constexpr uid_t kOther = 65534;
  TempDir dir;
  // Makes the folder itself pass the checks, so the faults below can come from nothing but the
  // owner of a link or of a subfolder.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
  dir.Write("victim", "precious");
  fs::create_symlink(dir.File("victim"), dir.Path() / "TAST.CFG");
  ASSERT_EQ(::lchown(dir.File("TAST.CFG").c_str(), kOther, kOther), 0);
  fs::create_symlink(dir.File("TAST.CFG"), dir.Path() / "mine");  // the user's own, to the other's
  const ReadResult read = ReadRegularFile(dir.File("TAST.CFG"), 100);
  EXPECT_EQ(read.outcome.fault, Fault::kForeignLink);
  EXPECT_EQ(read.content, "");
  // The first link is the user's own and the second is not: each step of a chain has to be
  // checked, not just the name that was given.
  EXPECT_EQ(ReadRegularFile(dir.File("mine"), 100).outcome.fault, Fault::kForeignLink);
  EXPECT_EQ(ReplaceFile(dir.File("TAST.CFG"), "planted", SpecialTarget::kRefuse).fault, Fault::kForeignLink);
  EXPECT_EQ(LookUpFile(dir.File("TAST.CFG")).outcome.fault, Fault::kForeignLink);
  EXPECT_EQ(CheckProgramFile(dir.File("TAST.CFG")).fault, Fault::kForeignLink);
  EXPECT_EQ(dir.Read("victim"), "precious");

  fs::create_directory(dir.Path() / "theirs");
  ASSERT_EQ(::chown(dir.File("theirs").c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(dir.File("theirs").c_str(), 0755), 0);
  fs::create_directory(dir.Path() / "real");
  fs::create_symlink(dir.File("real"), dir.Path() / "their-link");
  ASSERT_EQ(::lchown(dir.File("their-link").c_str(), kOther, kOther), 0);
  EXPECT_EQ(CheckFolder(dir.File("theirs")).fault, Fault::kForeignFolder);
  // With a slash at the end the system follows the link even for lstat, which would show the
  // user's own folder "real". The check must still notice whose link leads there.
  EXPECT_EQ(CheckFolder(dir.File("their-link") + "/").fault, Fault::kForeignLink);
  const Outcome into_theirs =
      ReplaceFile(dir.File("theirs/TAST.CFG"), "x", ReplaceOptions{.trusted_folder = true});
  EXPECT_EQ(into_theirs.fault, Fault::kForeignFolder);
  // Refused before anything was created: not even a temporary is in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "theirs"), {}), 0);
  // The file does not exist, so this verdict rests on the folder that would hold it.
  EXPECT_EQ(CheckProgramFile(dir.File("theirs/historia.sqlite")).fault, Fault::kForeignFolder);
}

TEST(SafeFileTrust, AFolderOthersCanWriteIsNeverWrittenIntoUnlessSticky) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
  dir.Write("file", "");
  // The write bits of group (020) and others (002) decide: 0770 and 0703 each have one, 0755 has
  // neither. Under the sticky bit of 01777 users cannot remove or rename each other's files, so
  // that folder is accepted although all may write.
  const struct {
    const char* name;
    mode_t mode;
    Fault fault;
  } cases[] = {
      {"own", 0700, Fault::kNone},          {"read-by-all", 0755, Fault::kNone},
      {"group", 0770, Fault::kOpenFolder},  {"all", 0777, Fault::kOpenFolder},
      {"others", 0703, Fault::kOpenFolder}, {"sticky", 01777, Fault::kNone},
  };
  for (const auto& c : cases) {
    fs::create_directory(dir.Path() / c.name);
    // Set apart from the creation because the umask would take write bits away from a new folder.
    ASSERT_EQ(::chmod(dir.File(c.name).c_str(), c.mode), 0);
    EXPECT_EQ(CheckFolder(dir.File(c.name)).fault, c.fault) << c.name;
    const Outcome saved =
        ReplaceFile(dir.File(c.name) + "/TAST.CFG", "x", ReplaceOptions{.trusted_folder = true});
    EXPECT_EQ(saved.fault, c.fault) << c.name;
    // One entry after a save is the target with no temporary beside it; none after a refusal means
    // that the check came before any writing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / c.name), {}), c.fault == Fault::kNone ? 1 : 0)
        << c.name;
    // Without the check (a name the user gave the converter) the folder is taken as it is.
    EXPECT_TRUE(ReplaceFile(dir.File(c.name) + "/out", "x", SpecialTarget::kRefuse).ok()) << c.name;
  }
  // A link of the user's to an open folder is the open folder; and a file is no folder.
  fs::create_symlink(dir.File("all"), dir.Path() / "link-to-all");
  EXPECT_EQ(CheckFolder(dir.File("link-to-all")).fault, Fault::kOpenFolder);
  EXPECT_EQ(CheckFolder(dir.File("file")).error, ENOTDIR);
  EXPECT_EQ(CheckFolder(dir.File("missing")).error, ENOENT);
  // A link in a fit folder to a file in an open one leads the save there: refused too.
  fs::create_symlink(dir.File("all") + "/TAST.CFG", dir.File("own") + "/LINKED");
  EXPECT_EQ(ReplaceFile(dir.File("own") + "/LINKED", "x", ReplaceOptions{.trusted_folder = true}).fault,
            Fault::kOpenFolder);
  // The file that LINKED points to does not exist, as its save was refused in the loop above. The
  // fault therefore comes from the folder the link leads to, not from "own", which passes in the
  // next line.
  EXPECT_EQ(CheckProgramFile(dir.File("own") + "/LINKED").fault, Fault::kOpenFolder);
  EXPECT_TRUE(CheckProgramFile(dir.File("own") + "/historia.sqlite").ok());
}

TEST(SafeFileLookUp, OnlyNoSuchFileMeansNoFile) {
  TempDir dir;
  dir.Write("file", "x");
  fs::create_symlink("loop2", dir.Path() / "loop1");
  fs::create_symlink("loop1", dir.Path() / "loop2");
  // Three of the four names give exists == false, and the errno alone tells them apart: 0 means
  // there is no such file, anything else that the look-up failed. A caller has to check the
  // outcome before it takes a file as missing.
  const struct {
    std::string name;
    bool exists;
    int error;
  } cases[] = {
      {"file", true, 0},
      {"missing", false, 0},
      {"file/below", false, ENOTDIR},  // an error of the look-up, not a missing file
      {"loop1", false, ELOOP},
  };
  for (const auto& c : cases) {
    const LookUp look_up = LookUpFile(dir.File(c.name));
    EXPECT_EQ(look_up.exists, c.exists) << c.name;
    EXPECT_EQ(look_up.outcome.error, c.error) << c.name;
  }
}

TEST(SafeFileReplace, AnOpenDescriptorIsWrittenIntoAtItsOffsetNeverReplaced) {
  // The whole rest of the name must be digits, so an empty number and "1x" are no descriptors. The
  // folder counts as well: /tmp/stdout is an ordinary file name.
  const struct {
    std::string name;
    std::optional<int> fd;
  } names[] = {
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/7", 7},
      {"/proc/self/fd/12", 12},
      {"/dev/fd/", std::nullopt},
      {"/dev/fd/1x", std::nullopt},
      {"/tmp/stdout", std::nullopt},
  };
  for (const auto& n : names) EXPECT_EQ(DescriptorOfName(n.name), n.fd) << n.name;

  TempDir dir;
  dir.Write("log.txt", "earlier line\n");
  const int log = ::open(dir.File("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(log, 0);
  fs::create_symlink("/dev/fd/" + std::to_string(log), dir.Path() / "to-log");  // the user's own link
  // On Linux, opening such a name afresh gives a new offset of 0 without O_APPEND, and the text
  // would land on top of "earlier line". The lines end up one after another because the open
  // descriptor itself is used, also when a link leads to it.
  ASSERT_TRUE(ReplaceFile("/dev/fd/" + std::to_string(log), "new line\n", SpecialTarget::kWriteInto).ok());
  ASSERT_TRUE(ReplaceFile(dir.File("to-log"), "third\n", SpecialTarget::kWriteInto).ok());
  // log.txt is a regular file, yet reached by a descriptor's name it counts as a special target,
  // which kRefuse turns down.
  EXPECT_EQ(ReplaceFile("/proc/self/fd/" + std::to_string(log), "x", SpecialTarget::kRefuse).fault,
            Fault::kNotRegular);
  ::close(log);
  EXPECT_EQ(dir.Read("log.txt"), "earlier line\nnew line\nthird\n");
  // The number is well formed but no longer open, so the error is that of a closed descriptor and
  // not of a missing file.
  const Outcome closed = ReplaceFile("/dev/fd/" + std::to_string(log), "x", SpecialTarget::kWriteInto);
  EXPECT_EQ(closed.error, EBADF);
  EXPECT_EQ(Describe(closed), "Bad file descriptor");
}

TEST(SafeFileReplace, AReadOnlyFolderRewriteThatShortensTheFilePadsItFirst) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not stop root (run again unprivileged)";
  TempDir dir;
  dir.Write("TAST.CFG", "old content, longer than the new");
  dir.Write("OTHER", "old content, longer than the new");
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
  // The new text has 3 bytes and the old one 32, so the padding character has 29 bytes to cover
  // before the file is cut. None of it may be left in the result.
  const Outcome padded = ReplaceFile(dir.File("TAST.CFG"), "new", ReplaceOptions{.padding = '\x1A'});
  // A copy of a private file: its mode is set before the content goes in.
  const Outcome longer =
      ReplaceFile(dir.File("OTHER"), std::string(100, 'n'),
                  ReplaceOptions{.like = Ownership{0600, ::geteuid(), ::getegid()}, .padding = '\x1A'});
  fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(padded.ok()) << Describe(padded);
  ASSERT_TRUE(longer.ok()) << Describe(longer);
  EXPECT_EQ(dir.Read("TAST.CFG"), "new");  // cut to its length once the padded text is on the disk
  // At 100 bytes the new text covers the old 32 completely, so there is nothing to pad and no
  // padding may show up.
  EXPECT_EQ(dir.Read("OTHER"), std::string(100, 'n'));
  // Rewriting in place keeps the old file along with its mode, so the 0600 from like has to be set
  // on it explicitly.
  EXPECT_EQ(ModeOf(dir.File("OTHER")) & 07777, 0600u);
}

}  // namespace
}  // namespace tasto::files

namespace tasto::files {
namespace {

// The reasons the file layer words itself for the errors it meets read as the C library's
// own in the C locale (the messages' catalogue translates them for other languages); an
// errno it has no wording for gets the library's.
TEST(SafeFileDescribe, SystemReasonsReadAsTheLibrarysInTheCLocale) {
  // Compares with strerror itself and not with copied texts, so a wording that differs from the
  // library's by one character fails, and the failure prints the errno concerned.
  for (const int error : {EPERM, ENOENT,       EIO,    ENXIO,  EAGAIN,  ENOMEM, EACCES,  EBUSY, EEXIST,
                          EXDEV, ENOTDIR,      EISDIR, EINVAL, ENFILE,  EMFILE, ETXTBSY, EFBIG, ENOSPC,
                          EROFS, ENAMETOOLONG, ELOOP,  EDQUOT, ENOTSUP, ENOSYS, ESTALE,  EBADF, EPIPE})
    EXPECT_EQ(Describe({Fault::kSystem, error}), std::strerror(error)) << error;
}

}  // namespace
}  // namespace tasto::files
