/*
 * Checks how the preferences file is read and when the introduction plays, using real files in
 * temporary folders. Problems are expected as text on a stream while usable values still come
 * back, so each test looks at both. The note that the introduction has played lives in a record
 * file that carries other lines too.
 */
#include "app/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace tasto::app {
namespace {

TEST(LoadPreferences, AMissingFileGivesTheDefaultsSilently) {
  testing::TempDir dir;
  std::ostringstream err;
  const HostPreferences read = LoadPreferences(dir.File("tastopisarz.ini"), err);
  EXPECT_EQ(read.polishLetters, PolishLetterAlt::kOtherHand);
  EXPECT_EQ(read.intro, IntroChoice::kAlways);
  EXPECT_EQ(err.str(), "");
}

TEST(LoadPreferences, EachBrokenLineIsOneLineNamingTheFileAndTheLine) {
  testing::TempDir dir;
  dir.Write("tastopisarz.ini",
            "# mine\npolish_letters = right-alt\nintro: never\nintro = sometimes\nlater = 1\n");
  std::ostringstream err;
  const HostPreferences read = LoadPreferences(dir.File("tastopisarz.ini"), err);
  EXPECT_EQ(read.polishLetters, PolishLetterAlt::kRightAlt);
  EXPECT_EQ(read.intro, IntroChoice::kAlways);
  const std::string path = dir.File("tastopisarz.ini");
  EXPECT_EQ(err.str(),
            path + ":3: not a line of the form key = value; the line is ignored\n" + path +
                ":4: intro does not take the value \"sometimes\" (it takes always, first, never); its "
                "default stays\n");
  // A folder in the file's place is reported, and the defaults hold.
  std::filesystem::create_directory(dir.Path() / "folder.ini");
  std::ostringstream folder_err;
  EXPECT_EQ(LoadPreferences(dir.File("folder.ini"), folder_err).polishLetters, PolishLetterAlt::kOtherHand);
  EXPECT_NE(folder_err.str().find(dir.File("folder.ini") + ": cannot be read"), std::string::npos)
      << folder_err.str();
}

TEST(IntroPlaysNow, FirstPlaysOnceInAFolderAndTheOthersAsTheySay) {
  testing::TempDir dir;
  const std::string record = RecordFileOf(dir.Path().string() + "/");
  std::ostringstream err;
  EXPECT_TRUE(IntroPlaysNow(IntroChoice::kAlways, record, err));
  EXPECT_FALSE(IntroPlaysNow(IntroChoice::kNever, record, err));
  EXPECT_FALSE(std::filesystem::exists(record)) << "only first keeps a note";
  // The record's other lines (what was copied into the folder) stay.
  dir.Write("tastopisarz.state", "seeded.TAST.L32 = 0123456789abcdef\n");
  // This call finds no note, plays and adds intro_played = yes; the next two find it.
  EXPECT_TRUE(IntroPlaysNow(IntroChoice::kFirst, record, err));
  EXPECT_FALSE(IntroPlaysNow(IntroChoice::kFirst, record, err));
  EXPECT_FALSE(IntroPlaysNow(IntroChoice::kFirst, record, err));
  EXPECT_TRUE(IntroPlaysNow(IntroChoice::kAlways, record, err));
  // Three calls with kFirst leave a single note, after the line that was there before.
  EXPECT_EQ(dir.Read("tastopisarz.state"), "seeded.TAST.L32 = 0123456789abcdef\nintro_played = yes\n");
  EXPECT_EQ(err.str(), "");
  // A record that cannot be written: the introduction plays, and the reason is told.
  testing::TempDir other;
  // A folder under the record's name stops the write even for root, whom permissions would not
  // stop.
  std::filesystem::create_directory(other.Path() / "tastopisarz.state");
  std::ostringstream write_err;
  EXPECT_TRUE(IntroPlaysNow(IntroChoice::kFirst, RecordFileOf(other.Path().string() + "/"), write_err));
  EXPECT_NE(write_err.str().find("cannot be written"), std::string::npos) << write_err.str();
}

}  // namespace
}  // namespace tasto::app
