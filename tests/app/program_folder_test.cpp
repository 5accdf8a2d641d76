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
  std::string exe = root.File("usr/bin/tastopisarz");
  InstalledTree() {
    fs::create_directories(root.Path() / "usr/bin");
    fs::create_directories(root.Path() / "usr/share/tastopisarz");
    root.Write("usr/bin/tastopisarz", "program");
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
  EXPECT_FALSE(folder->installed);
  EXPECT_EQ(folder->folder, dir.Path().string() + "/");
  EXPECT_EQ(folder->program_path, dir.File("tastopisarz"));
  EXPECT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2) << "nothing made";
}

TEST(ProgramFolder, InstalledLivesInTheUsersDataFolder) {
  InstalledTree tree;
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
    const std::optional<ProgramFolder> folder = ChooseProgramFolder(tree.exe, Env(c.env), error);
    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(folder->installed);
    EXPECT_EQ(folder->folder, c.folder);
    EXPECT_EQ(folder->program_path, c.folder + "tastopisarz");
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
  const std::optional<ProgramFolder> folder =
      ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("home/ala/.local/share")}}), error);
  ASSERT_TRUE(folder) << error;

  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  for (const std::string& file : kLessonFiles) EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/" + file), "installed " + file);
  struct stat st {};
  ASSERT_EQ(::stat(folder->folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "made for the user alone";
  EXPECT_FALSE(fs::exists(folder->program_path)) << "the program file is the running one, not a copy";

  // The user edits one file and removes another; an update of the installed files follows.
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.L33", "edited");
  fs::remove(folder->folder + "TAST.L34");
  tree.root.Write("home/ala/.local/share/tastopisarz/TAST.CFG", "settings");
  for (const std::string& file : kLessonFiles) tree.root.Write("usr/share/tastopisarz/" + file, "updated " + file);
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L32"), "installed TAST.L32");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L33"), "edited");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.L34"), "updated TAST.L34");
  EXPECT_EQ(tree.root.Read("home/ala/.local/share/tastopisarz/TAST.CFG"), "settings");
}

TEST(ProgramFolder, AMissingInstalledFileIsLeftToTheStartUpCheckAndAReadOnlyHomeIsReported) {
  InstalledTree tree;
  fs::remove(tree.root.File("usr/share/tastopisarz/TAST.L35"));
  std::string error;
  std::optional<ProgramFolder> folder =
      ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("data")}}), error);
  ASSERT_TRUE(folder) << error;
  ASSERT_TRUE(PrepareProgramFolder(*folder, error)) << error;
  EXPECT_TRUE(fs::exists(folder->folder + "TAST.L34"));
  EXPECT_FALSE(fs::exists(folder->folder + "TAST.L35"));

  // A file where the folder should be.
  tree.root.Write("plik", "");
  folder = ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("plik")}}), error);
  ASSERT_TRUE(folder) << error;
  EXPECT_FALSE(PrepareProgramFolder(*folder, error));
  EXPECT_NE(error.find(tree.root.File("plik")), std::string::npos) << error;

  // A folder the user may not write (meaningless for root, who may write anywhere).
  if (::geteuid() != 0) {
    fs::create_directories(tree.root.Path() / "locked");
    fs::permissions(tree.root.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    folder = ChooseProgramFolder(tree.exe, Env({{"XDG_DATA_HOME", tree.root.File("locked")}}), error);
    ASSERT_TRUE(folder) << error;
    EXPECT_FALSE(PrepareProgramFolder(*folder, error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    fs::permissions(tree.root.Path() / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace tasto::app
