/*
 * Checks where the program keeps its files and how that folder is filled. ChooseProgramFolder
 * works out the paths from the executable's place and the environment, and PrepareProgramFolder
 * then makes the folder and copies files into it, so the tests call them in that order and call
 * the second again to play a later start. Temporary trees stand in for the installed files, the
 * school's defaults and the user's home. Much of the checking concerns which copies a later start
 * may replace: those unchanged since they were copied, not those the user edited.
 */
#include "app/program_folder.h"

#include <filesystem>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tasto::app {
namespace {

namespace fs = std::filesystem;

Environment Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// An installed tree: prefix/bin/tastopisarz and prefix/share/tastopisarz/TAST.L3x.
struct InstalledTree {
  testing::TempDir root;
  // root has to be declared before exe: members are initialised in the order of their declaration,
  // and this initialiser already calls root.File.
  std::string exe = root.File("usr/bin/tastopisarz");
  InstalledTree() {
    fs::create_directories(root.Path() / "usr/bin");
    fs::create_directories(root.Path() / "usr/share/tastopisarz");
    root.Write("usr/bin/tastopisarz", "program");
    // The text holds the file's own name, so a copy made under the wrong name would show in the
    // comparisons.
    for (const std::string& file : kLessonFiles) root.Write("usr/share/tastopisarz/" + file, "installed " + file);
  }
};

TEST(ProgramFolder, PortableWhenTheExecutablesFolderHoldsTheFirstLessonFile) {
  testing::TempDir dir;
  dir.Write("tastopisarz", "program");
  dir.Write("TAST.L32", "lesson");
  std::string error;
  const std::optional<ProgramFolder> folder =
      ChooseProgramFolder(dir.File("tastopisarz"), Env({{"HOME", "/home/ala"}}), error);
  ASSERT_TRUE(folder) << error;
  // HOME is given, yet the lesson file beside the executable decides: the folder is the
  // executable's own and HOME plays no part.
  EXPECT_FALSE(folder->installed);
  EXPECT_EQ(folder->folder, dir.Path().string() + "/");
  EXPECT_EQ(folder->program_path, dir.File("tastopisarz"));
  EXPECT_EQ(folder->preferences_file, dir.File("tastopisarz.ini"));
  EXPECT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  // The two entries are the ones written above, so preparing a portable folder leaves neither a
  // record nor a preferences file in it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2) << "nothing made";
}

TEST(ProgramFolder, InstalledLivesInTheUsersDataFolder) {
  InstalledTree tree;
  // The second row covers two edge cases: a slash at the end of HOME is not doubled, and an empty
  // XDG_DATA_HOME counts as unset.
  const struct {
    std::map<std::string, std::string> env;
    std::string folder;
  } cases[] = {
      {{{"HOME", "/home/ala"}}, "/home/ala/.local/share/tastopisarz/"},
      {{{"HOME", "/home/ala/"}, {"XDG_DATA_HOME", ""}}, "/home/ala/.local/share/tastopisarz/"},
      {{{"HOME", "/home/ala"}, {"XDG_DATA_HOME", "/data/ala"}}, "/data/ala/tastopisarz/"},
      // A relative XDG_DATA_HOME is not taken (the XDG rules): the default holds.
      {{{"HOME", "/home/ala"}, {"XDG_DATA_HOME", "dane"}}, "/home/ala/.local/share/tastopisarz/"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Only the choice is tested here. These home folders are mere names outside the temporary
    // tree, so PrepareProgramFolder must not be called on the result.
    const std::optional<ProgramFolder> folder = ChooseProgramFolder(tree.exe, Env(c.env), error);
    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(folder->installed);
    EXPECT_EQ(folder->folder, c.folder);
    // The program path is given inside the user's folder although the executable lies in usr/bin;
    // no file has to exist there.
    EXPECT_EQ(folder->program_path, c.folder + "tastopisarz");
    // Found from the executable's place: usr/bin/tastopisarz leads to usr/share/tastopisarz/.
    EXPECT_EQ(folder->installed_files, tree.root.File("usr/share/tastopisarz/"));
  }
  // Without HOME the password database names the home folder.
  std::string error;
  const std::optional<ProgramFolder> no_home = ChooseProgramFolder(tree.exe, Env({}), error);
  ASSERT_TRUE(no_home) << error;
  EXPECT_EQ(no_home->folder, std::string(::getpwuid(::getuid())->pw_dir) + "/.local/share/tastopisarz/");
}

TEST(ProgramFolder, TheFirstStartCopiesTheLessonFilesAndNeverOverwritesTheUsers) {
  InstalledTree tree;
  std::string error;
  // No part of home/ala/.local/share exists yet, so preparing the folder has to make its parents
  // too.
  const std::optional<ProgramFolder> folder =
      ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("home/ala/.local/share")}}), error);
  ASSERT_TRUE(folder) << error;

  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  for (const std::string& file : kLessonFiles) EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/" + file), "installed " + file);
  struct stat st {};
  ASSERT_EQ(::stat(folder->folder.c_str(), &st), 0);
  // The mask drops the bits for the file type, which st_mode also holds, and leaves the
  // permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "made for the user alone";
  EXPECT_FALSE(fs::exists(folder->program_path)) << "the program file is the running one, not a copy";

  // The user edits one file and removes another; an update of the installed files follows:
  // it reaches the copies the user left as they were copied, never the edited one.
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.L33", "edited");
  // A lesson file that is gone counts as one to copy, so the next start brings it back in its
  // updated form.
  fs::remove(folder->folder + "TAST.L34");
  // Neither the installed tree nor a school supplies this file here, so the next start must leave
  // it as it is.
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.CFG", "settings");
  for (const std::string& file : kLessonFiles) tree.root.Write("usr/share/tastopisarz/" + file, "updated " + file);
  // The second start. The same ProgramFolder serves again, as what was copied before is remembered
  // in the user's folder and not in this object.
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L32"), "updated TAST.L32");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L33"), "edited");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L34"), "updated TAST.L34");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.CFG"), "settings");
}

// A school's TAST.CFG and tastopisarz.ini reach a new user's folders; a later change of the
// school's files reaches a user whose copy is unchanged since, never one the user changed.
TEST(ProgramFolder, ASchoolsDefaultsSeedANewUsersFolder) {
  InstalledTree tree;
  fs::create_directories(tree.root.Path() / "etc/tastopisarz");
  tree.root.Write("etc/tastopisarz/TAST.CFG", "school settings");
  tree.root.Write("etc/tastopisarz/tastopisarz.ini", "intro = first\n");
  // TASTOPISARZ_SYSCONFDIR points the search for the school's files at the temporary tree; the
  // tastopisarz/ part is added to it.
  const auto env =
      Env({{"HOME", tree.root.File("home/ala")}, {"TASTOPISARZ_SYSCONFDIR", tree.root.File("etc")}});
  std::string error;
  const std::optional<ProgramFolder> folder = ChooseProgramFolder(tree.exe, env, error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(folder->school_defaults, tree.root.File("etc/tastopisarz/"));
  // With HOME alone the preferences go under .config and the lessons under .local/share, so
  // preparing has two folders to make.
  EXPECT_EQ(folder->preferences_file, tree.root.File("home/ala/.config/tastopisarz/tastopisarz.ini"));
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.CFG"), "school settings");
  EXPECT_EQ(tree.root.Read("home/ala/.config/tastopisarz/tastopisarz.ini"), "intro = first\n");
  struct stat st {};
  ASSERT_EQ(::stat(tree.root.File("home/ala/.config/tastopisarz").c_str(), &st), 0);
  // The preferences folder is as closed to others as the data folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The learner saves settings of their own; the school changes both files and a lesson.
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.CFG", "my settings");
  tree.root.Write("etc/tastopisarz/TAST.CFG", "new school settings");
  tree.root.Write("etc/tastopisarz/tastopisarz.ini", "intro = never\n");
  tree.root.Write("usr/share/tastopisarz/TAST.L35", "the school's new texts");
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.CFG"), "my settings");
  // Each file is judged by itself: the edited TAST.CFG stays, while the preferences file,
  // unchanged since it was copied, takes the school's new text in the same call.
  EXPECT_EQ(tree.root.Read("home/ala/.config/tastopisarz/tastopisarz.ini"), "intro = never\n");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L35"), "the school's new texts");
  // Once the learner has edited a file, no later change of the school's reaches it.
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.L35", "my texts");
  tree.root.Write("usr/share/tastopisarz/TAST.L35", "newer texts");
  // The last start copied the school's text and took note of it; the learner's edit no longer
  // matches that note, so the newer text is held back.
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L35"), "my texts");

  // Without the school's files a new user's folder gets no TAST.CFG: the first-run question.
  const std::optional<ProgramFolder> other = ChooseProgramFolder(
      tree.exe,
      Env({{"HOME", tree.root.File("home/ola")}, {"TASTOPISARZ_SYSCONFDIR", tree.root.File("nothing")}}),
      error);
  ASSERT_TRUE(other) << error;
  ASSERT_TRUE(PrepareProgramFolder(*other, error)) << error;
  // Defaults that do not exist are no error: preparing succeeds and simply leaves these files out,
  // while the lessons still come from the installed tree.
  EXPECT_FALSE(fs::exists(other->folder + "TAST.CFG"));
  EXPECT_FALSE(fs::exists(other->preferences_file));
  EXPECT_TRUE(fs::exists(other->folder + "TAST.L32"));
}

// A copy made before the folder kept its record counts as the installed file when it is
// the same, and stays when it is not.
TEST(ProgramFolder, CopiesFromBeforeTheRecordAreTakenAsTheyAre) {
  InstalledTree tree;
  const auto env =
      Env({{"HOME", tree.root.File("home/ala")}, {"TASTOPISARZ_SYSCONFDIR", tree.root.File("etc")}});
  std::string error;
  const std::optional<ProgramFolder> folder = ChooseProgramFolder(tree.exe, env, error);
  ASSERT_TRUE(folder) << error;
  // The folder is filled by hand before the first call of PrepareProgramFolder, so it holds copies
  // but no record of them.
  fs::create_directories(folder->folder);
  for (const std::string& file : kLessonFiles)
    tree.root.Write("home/ala/.local/share/tastopisarz/" + file, "installed " + file);
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.L33", "an old edit");
  // This call has to come before the installed files change. It compares the copies with the files
  // as they are now: TAST.L32 is the same and is taken as copied, TAST.L33 differs and is taken as
  // the user's.
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  for (const std::string& file : kLessonFiles)
    tree.root.Write("usr/share/tastopisarz/" + file, "updated " + file);
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L32"), "updated TAST.L32");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L33"), "an old edit");
}

TEST(ProgramFolder, AMissingInstalledFileIsLeftToTheStartUpCheckAndAReadOnlyHomeIsReported) {
  InstalledTree tree;
  fs::remove(tree.root.File("usr/share/tastopisarz/TAST.L35"));
  std::string error;
  std::optional<ProgramFolder> folder =
      ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("data")}}), error);
  ASSERT_TRUE(folder) << error;
  // A lesson file missing from the installed tree does not make this fail; the others are copied
  // all the same.
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_TRUE(fs::exists(folder->folder + "TAST.L34"));
  EXPECT_FALSE(fs::exists(folder->folder + "TAST.L35"));

  // A file where the folder should be.
  tree.root.Write("plik", "");
  // The data home is now a plain file, so no folder can be made under it. Choosing still succeeds,
  // because the trouble comes up only when the folder is prepared.
  folder = ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("plik")}}), error);
  ASSERT_TRUE(folder) << error;
  EXPECT_FALSE(PrepareProgramFolder(*folder, error));
  EXPECT_NE(error.find(tree.root.File("plik")), std::string::npos) << error;

  // A folder the user may not write (meaningless for root, who may write anywhere).
  if (::geteuid() != 0) {
    fs::create_directories(tree.root.Path() / "locked");
    // Reading and entering stay allowed and only writing is taken away, so the failure comes from
    // making the new folder inside.
    fs::permissions(tree.root.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    folder = ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("locked")}}), error);
    ASSERT_TRUE(folder) << error;
    EXPECT_FALSE(PrepareProgramFolder(*folder, error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    // Gives the permissions back, so that the temporary tree can be cleared away.
    fs::permissions(tree.root.Path() / "locked", fs::perms::owner_all);
  }
}

// A portable copy in a folder the user may not keep files in is read only: the per-user
// folder takes its place, seeded from it, and the program says where its files are.
void ExpectPerUserFolderSeededFrom(const testing::TempDir& portable, const testing::TempDir& data) {
  // Expects portable to have been filled by MakeShare and then made unfit for the program's files,
  // and data to be a folder of the user's own. The caller sets the permissions, so one set of
  // checks serves both reasons for turning a portable folder down.
  std::string error;
  const std::optional<ProgramFolder> folder = ChooseProgramFolder(
      portable.File("tastopisarz"), Env({{"XDG_DATA_HOME", data.Path().string()}}), error);
  ASSERT_TRUE(folder) << error;
  EXPECT_TRUE(folder->installed);
  EXPECT_TRUE(folder->instead_of_portable);
  EXPECT_EQ(folder->folder, data.File("tastopisarz/"));
  // The portable folder takes the part of the installed files: lessons and settings are copied out
  // of it.
  EXPECT_EQ(folder->installed_files, portable.Path().string() + "/");
  // A result of 0 means that the notice begins with these words; whatever follows them is left
  // open.
  EXPECT_EQ(folder->notice.find("the program's files are in " + data.File("tastopisarz/")), 0u)
      << folder->notice;
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  for (const std::string& file : kLessonFiles) EXPECT_EQ(data.Read("tastopisarz/" + file), "share " + file);
  EXPECT_EQ(data.Read("tastopisarz/TAST.CFG"), "share settings");
  // Six entries: the program, TAST.CFG and the four lesson files that MakeShare wrote. A seventh
  // would mean that something was written into the portable folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(portable.Path()), fs::directory_iterator()), 6)
      << "nothing made";
}

// Must run before the permissions of the folder are cut down, since it writes into it.
void MakeShare(const testing::TempDir& portable) {
  portable.Write("tastopisarz", "program");
  for (const std::string& file : kLessonFiles) portable.Write(file, "share " + file);
  portable.Write("TAST.CFG", "share settings");
}

TEST(ProgramFolder, APortableFolderOthersCanWriteIsOnlyReadAndThePerUserFolderIsSeededFromIt) {
  // Two separate trees, so that changing the permissions of the portable one leaves the per-user
  // one fit for use.
  testing::TempDir portable, data;
  MakeShare(portable);
  fs::permissions(portable.Path(), fs::perms::all);  // 0777: anyone could plant a file there
  ExpectPerUserFolderSeededFrom(portable, data);
}

TEST(ProgramFolder, AReadOnlyPortableFolderIsOnlyReadAndThePerUserFolderIsSeededFromIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not stop root (run again unprivileged)";
  testing::TempDir portable, data;
  MakeShare(portable);
  fs::permissions(portable.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  ExpectPerUserFolderSeededFrom(portable, data);
  // Deleting files needs write permission on their folder, so it is given back before the
  // temporary tree goes.
  fs::permissions(portable.Path(), fs::perms::owner_all);
}

TEST(ProgramFolder, APerUserFolderOfAnotherUserOrOpenToOthersIsRefusedBeforeAnythingIsWritten) {
  InstalledTree tree;
  // The folder exists before the program's first start, so its permissions are not of the
  // program's making and have to be checked.
  fs::create_directories(tree.root.Path() / "data/tastopisarz");
  fs::permissions(tree.root.Path() / "data/tastopisarz", fs::perms::all);  // made by another user, 0777
  std::string error;
  const std::optional<ProgramFolder> folder =
      ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("data")}}), error);
  ASSERT_TRUE(folder) << error;
  // No portable folder was passed over here, so there is nothing to tell the user about where the
  // files are.
  EXPECT_TRUE(folder->notice.empty());
  EXPECT_FALSE(PrepareProgramFolder(*folder, error));
  EXPECT_EQ(error,
            "the folder " + folder->folder +
                " is not fit for the program's files (a folder other users can write to); it must be the "
                "user's own and closed to others");
  // The refusal comes before the first copy: neither a lesson file nor a record may be in the
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder->folder), fs::directory_iterator()), 0);
  // Giving a folder to another user takes root's rights, so this half runs for root only.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder->folder.c_str(), 65534, 65534), 0);
    // With the folder closed to others again, its owner is the one reason left for refusing it.
    fs::permissions(folder->folder, fs::perms::owner_all);
    EXPECT_FALSE(PrepareProgramFolder(*folder, error));
    EXPECT_NE(error.find("(a folder of another user)"), std::string::npos) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder->folder), fs::directory_iterator()), 0);
  }
}

}  // namespace
}  // namespace tasto::app
