// tastopisarz-postepy on real stores: the reports carry the runs' figures, an export imports
// back into another folder as it was, a broken import changes nothing, the class report reads
// many folders; and the keyboard picture the heat map is drawn on is the program's own.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/keyboard_snapshot.h"
#include "app/progress_tool.h"
#include "history/export.h"
#include "history/history_store.h"
#include "history/html_report.h"
#include "history/labels.h"
#include "keyboard/picture_geometry.h"
#include "support/harness.h"

namespace tasto::history {
namespace {

using testing::TempDir;

// The HTML test looks for these codes as plain numbers, data-key="33" for F and data-key="31" for
// S.
constexpr std::uint8_t kF = 33, kJ = 36, kS = 31;

// A finished run of lesson 23 with an F typed with the left Shift where the right one
// belongs and a J for an S; and an aborted run of lesson 2.
std::vector<StoredRun> TwoRuns() {
  // The reports' expected figures are read off this run: 18 WPM, precision 96, grade "mierna".
  // Lesson 23 shows up as level 2 in the JSON, the CSV and the chart, and TextWithHints as mode 2.
  RunRecord finished;
  finished.lesson = 23;
  finished.mode = ExerciseMode::TextWithHints;
  finished.characters = 45;
  finished.errors = 2;
  finished.hundredths = 3000;
  finished.endHundredths = 3000;
  finished.speed = 18;
  finished.precision = 96;
  finished.grade = "mierna";
  finished.polishLetters = PolishLetterAlt::kRightAlt;
  const auto press = [](std::uint8_t want, ModifierFlags want_mods, std::uint8_t got, ModifierFlags got_mods,
                        PressOutcome outcome) {
    return PressRecord{.position = 1,
                       .requiredKey = want,
                       .requiredModifiers = want_mods,
                       .pressedKey = got,
                       .pressedModifiers = got_mods,
                       .milliseconds = 300,
                       .outcome = outcome};
  };
  const ModifierFlags right_shift{.RightShift = true}, left_shift{.LeftShift = true};
  // Twenty right presses beside a single wrong one give F a low error rate, while S below is wrong
  // in its only press.
  for (int i = 0; i < 20; ++i) finished.presses.push_back(press(kF, {}, kF, {}, PressOutcome::kRight));
  // The mistake is followed by the right press, so F with the right Shift ends at two presses and
  // one error.
  finished.presses.push_back(press(kF, right_shift, kF, left_shift, PressOutcome::kWrong));
  finished.presses.push_back(press(kF, right_shift, kF, right_shift, PressOutcome::kRight));
  finished.presses.push_back(press(kS, {}, kJ, {}, PressOutcome::kWrong));
  RunRecord aborted;
  // The only run of lesson 2, and aborted, so the terminal report has no result to show for that
  // lesson.
  aborted.lesson = 2;
  aborted.aborted = true;
  aborted.endHundredths = 700;
  aborted.presses.push_back(press(kJ, {}, kJ, {}, PressOutcome::kRight));
  // The times lie 90 000 seconds, 25 hours, apart, so the runs fall on different days. The
  // finished run comes first, and the class report test picks it as TwoRuns()[0].
  return {MakeStoredRun(finished, 1'766'000'000), MakeStoredRun(aborted, 1'766'090'000)};
}

// Returns void because gtest's ASSERT macros need it. A failure here leaves only this helper; the
// calling test goes on and fails at its own checks.
void MakeStore(const TempDir& dir, const std::vector<StoredRun>& runs) {
  Status status;
  std::unique_ptr<Store> store = Store::Open(dir.File(kStoreName), Store::Access::kWrite, 1000, status);
  ASSERT_TRUE(store) << status.reason;
  std::size_t added = 0;
  ASSERT_TRUE(store->Add(runs, added, status)) << status.reason;
}

struct ToolRun {
  int code;
  std::string out, err;
};

// Runs the tool inside the test process and catches both of its streams. The program path does not
// exist and the lookup function finds nothing, so the outcome depends on the arguments and on the
// files they name.
ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = app::RunProgressTool(
      args, "/nonexistent/bin/tastopisarz-postepy", [](const std::string&) { return std::nullopt; }, out,
      err);
  return {code, out.str(), err.str()};
}

// A store that cannot be opened gives an empty list and no failure here, so callers have to check
// the number of runs.
std::vector<StoredRun> Runs(const std::string& path) {
  Status status;
  std::unique_ptr<Store> store = Store::Open(path, Store::Access::kRead, 1000, status);
  std::vector<StoredRun> runs;
  if (store) store->Runs(true, runs, status);
  return runs;
}

TEST(ProgressTool, TheTerminalReportShowsTheLessonsKeysAndWrongSides) {
  TempDir dir;
  MakeStore(dir, TwoRuns());
  const ToolRun run = Tool({dir.Path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  // Both runs are counted, but only the finished one has a speed and a grade to show.
  EXPECT_NE(run.out.find("Przebiegów: 2 (ukończonych 1, przerwanych 1)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("18 WPM"), std::string::npos);
  EXPECT_NE(run.out.find("mierna"), std::string::npos);
  // Lesson 2 is still listed, with this note in place of figures.
  EXPECT_NE(run.out.find("(tylko przerwane)"), std::string::npos);
  EXPECT_NE(run.out.find("Shift po złej stronie: 1 raz"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("F       lewy Shift zamiast prawego: 1 raz"), std::string::npos) << run.out;
  // The weakest key: S, one error in one press.
  const std::vector<KeyTotal> keys = {{kF, 0, 20, 1, 0}, {kS, 0, 10, 5, 0}, {kJ, 0, 5, 5, 0}};
  // S is wrong in 5 of 10 presses, F in 1 of 20. J is wrong in all 5 of its presses and would lead
  // on rate alone, but is held back for its small count.
  EXPECT_EQ(WeakestKeys(keys, 5).front().key, kS);  // J: too few presses to judge
  // A folder without a history yet.
  TempDir empty;
  const ToolRun none = Tool({empty.Path().string()});
  // A folder without a store is the normal state before the first run: code 0 and a message,
  // unlike a damaged store, which gives code 1.
  EXPECT_EQ(none.code, 0);
  EXPECT_NE(none.out.find("Nie ma jeszcze żadnego przebiegu"), std::string::npos);
}

TEST(ProgressTool, TheHtmlReportIsSelfContainedAndItsSvgCarriesTheRunsFigures) {
  TempDir dir;
  MakeStore(dir, TwoRuns());
  const std::string file = dir.File("raport.html");
  const ToolRun run = Tool({dir.Path().string(), "--html", file});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = dir.Read("raport.html");
  // The report must work without scripts.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http://www.w3.org/2000/svg"), html.find("http"));  // no other address
  // The level II chart's day point and the lesson's grade bar.
  EXPECT_NE(html.find("data-level=\"2\""), std::string::npos);
  EXPECT_NE(html.find("data-speed=\"18.0\" data-precision=\"96.0\""), std::string::npos);
  // Its runs are of one day: each line is a single point, marked where it stands (middle of
  // the plot; speed 18 of a 20 WPM scale, precision 96 of 100 %).
  const std::size_t chart = html.find("data-level=\"2\""), end = html.find("</svg>", chart);
  const std::string level_two = html.substr(chart, end - chart);
  // Both heights fit a plot that begins at y = 24 and is 160 high: speed 18 of 20 leaves a tenth
  // above it, 24 + 16 = 40, and precision 96 of 100 leaves 24 + 6.4 = 30.4.
  EXPECT_NE(level_two.find("points=\"320.0,40.0 \""), std::string::npos) << level_two;
  EXPECT_NE(level_two.find("points=\"320.0,30.4 \""), std::string::npos) << level_two;
  // A line with a single point draws nothing visible, so the circle is what the reader sees; it
  // has to share the point's coordinates.
  EXPECT_NE(level_two.find("<circle class=\"speed\" cx=\"320.0\" cy=\"40.0\" r=\"2.5\""), std::string::npos);
  EXPECT_NE(level_two.find("<circle class=\"precision\" cx=\"320.0\" cy=\"30.4\" r=\"2.5\""),
            std::string::npos);
  EXPECT_NE(html.find("data-lesson=\"23\" data-best=\"mierna\""), std::string::npos);
  // The heat map: F with one error (the wrong Shift) and S with one, the left Shift pressed
  // wrongly once; drawn over the picture's own rows.
  EXPECT_NE(html.find("data-key=\"33\" data-errors=\"1\""), std::string::npos);
  EXPECT_NE(html.find("data-key=\"31\" data-errors=\"1\""), std::string::npos);
  // The one wrong Shift is marked twice: on F, the key that was wanted, and on the Shift that was
  // struck, code 130. Code 131 must carry no mark.
  EXPECT_NE(html.find("data-key=\"130\" data-errors=\"1\""), std::string::npos);
  EXPECT_EQ(html.find("data-key=\"131\""), std::string::npos);
  // A piece of the keyboard's own drawing, frame included, to show that the map lies over the real
  // picture.
  EXPECT_NE(html.find("│ Shift │  Z  │"), std::string::npos);
}

TEST(ProgressTool, AnExportImportsIntoAnotherFolderAsItWasAndOnlyOnce) {
  TempDir home, school;
  MakeStore(school, TwoRuns());
  const std::string file = school.File("eksport.json");
  // With -o the export goes to the file and not to standard output; the import below reads that
  // same file.
  ASSERT_EQ(Tool({school.Path().string(), "--json", "-o", file}).code, 0);
  const std::string json = school.Read("eksport.json");
  EXPECT_NE(
      json.find(
          "\"lesson\": 23, \"level\": 2, \"mode\": 2, \"aborted\": false, \"characters\": 45, "
          "\"errors\": 2, \"hundredths\": 3000, \"speed\": 18, \"precision\": 96, \"grade\": \"mierna\""),
      std::string::npos)
      << json;
  EXPECT_NE(json.find("\"keys\": ["), std::string::npos);

  // The home folder has no store yet, so the import has to create one.
  const ToolRun first = Tool({home.Path().string(), "--import", file});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("Runs imported: 2 of 2."), std::string::npos) << first.out;
  // The same file again adds nothing: both runs are recognised, and the message says why the count
  // is 0.
  const ToolRun again = Tool({home.Path().string(), "--import", file});
  EXPECT_NE(again.out.find("Runs imported: 0 of 2 (the others were in the history already)."),
            std::string::npos)
      << again.out;

  const std::vector<StoredRun> before = Runs(school.File(kStoreName)), after = Runs(home.File(kStoreName));
  ASSERT_EQ(after.size(), before.size());
  // Runs are compared by position, so the import has to keep their order as well as their
  // contents.
  for (std::size_t i = 0; i < before.size(); ++i) {
    const StoredRun &a = before[i], &b = after[i];
    // The uid is among the compared fields: it has to travel in the export, not be made anew by
    // the import.
    EXPECT_EQ(
        std::tie(a.uid, a.at, a.local, a.lesson, a.mode, a.aborted, a.characters, a.errors, a.hundredths,
                 a.speed, a.precision, a.grade, a.polish, a.altRule, a.elapsed, a.tally.backspaces),
        std::tie(b.uid, b.at, b.local, b.lesson, b.mode, b.aborted, b.characters, b.errors, b.hundredths,
                 b.speed, b.precision, b.grade, b.polish, b.altRule, b.elapsed, b.tally.backspaces));
    // The sizes are asserted first, since the loop indexes both lists with one counter.
    ASSERT_EQ(a.tally.keys.size(), b.tally.keys.size());
    for (std::size_t k = 0; k < a.tally.keys.size(); ++k) {
      EXPECT_EQ(std::tie(a.tally.keys[k].key, a.tally.keys[k].mods, a.tally.keys[k].presses,
                         a.tally.keys[k].errors, a.tally.keys[k].milliseconds),
                std::tie(b.tally.keys[k].key, b.tally.keys[k].mods, b.tally.keys[k].presses,
                         b.tally.keys[k].errors, b.tally.keys[k].milliseconds));
    }
    ASSERT_EQ(a.tally.wrong.size(), b.tally.wrong.size());
    for (std::size_t k = 0; k < a.tally.wrong.size(); ++k) {
      EXPECT_EQ(std::tie(a.tally.wrong[k].pressedKey, a.tally.wrong[k].pressedMods, a.tally.wrong[k].count),
                std::tie(b.tally.wrong[k].pressedKey, b.tally.wrong[k].pressedMods, b.tally.wrong[k].count));
    }
  }
  // The CSV of the runs: a header and a row a run.
  const ToolRun csv = Tool({home.Path().string(), "--csv"});
  // Every line ends in a line break, so a header and two runs give three.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);
  // From the left: lesson 23, level 2, mode 2, not aborted, 45 characters, 2 errors, 3000
  // hundredths, 18 WPM, precision 96 and the grade.
  EXPECT_NE(csv.out.find(",23,2,2,0,45,2,3000,18,96,mierna,1,right-alt,"), std::string::npos) << csv.out;
}

TEST(ProgressTool, ABrokenImportChangesNothingAndSaysWhere) {
  TempDir dir;
  MakeStore(dir, TwoRuns());
  // The first case matters most: its first run is good and only the second, with lesson 36, is
  // refused, so an import that stored runs as it read them would leave one behind. The others
  // cover a wrong type, a file cut short, a list at the top level, an unknown altRule and an empty
  // file.
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"{\"runs\": [{\"at\": 1, \"lesson\": 3, \"mode\": 1}, {\"at\": 2, \"lesson\": 36, \"mode\": 1}]}",
       "przebieg 2: złe pole \"lesson\""},
      {"{\"runs\": [{\"at\": 1, \"lesson\": 3, \"mode\": 1,\n \"speed\": \"szybko\"}]}",
       "złe pole \"speed\""},
      {"{\"runs\": [{\"at\": 1, \"lesson\": 3, \"mode\": 1}\n", "wiersz 2"},
      {"[1, 2]", "brak listy \"runs\""},
      {"{\"runs\": [{\"at\": 1, \"lesson\": 3, \"mode\": 1, \"altRule\": \"lewy Alt\"}]}",
       "złe pole \"altRule\""},
      {"", "nieoczekiwany koniec"},
  };
  for (const auto& c : cases) {
    dir.Write("zly.json", c.content);
    const ToolRun run = Tool({dir.Path().string(), "--import", dir.File("zly.json")});
    // Code 3 is for an import that failed. Further down, 2 stands for arguments that do not fit
    // together and 1 for a store that cannot be read.
    EXPECT_EQ(run.code, 3) << c.content;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; nothing was imported"), std::string::npos) << run.err;
  }
  // Still the two runs from the start, after every broken import above.
  EXPECT_EQ(Runs(dir.File(kStoreName)).size(), 2u);
  EXPECT_EQ(Tool({dir.Path().string(), "--import", dir.File("nie-ma.json")}).code, 3);
  // Two output formats at once are refused, and so is a class report without a folder.
  EXPECT_EQ(Tool({dir.Path().string(), "--csv", "--json"}).code, 2);
  EXPECT_EQ(Tool({"--klasa"}).code, 2);
  // A damaged store is said, not shown as empty.
  TempDir broken;
  // Bytes that are no database under the store's name. The tool must not take this for a folder
  // without a history, which would give code 0.
  broken.Write(kStoreName, std::string(4096, 'x'));
  const ToolRun damaged = Tool({broken.Path().string()});
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.err.find("the file is damaged"), std::string::npos) << damaged.err;
}

TEST(ProgressTool, TheClassReportReadsEveryLearnersFolder) {
  TempDir ala, bartek, nobody;
  MakeStore(ala, TwoRuns());
  // Only the finished run, so the two learners differ in their number of runs but share the same
  // wrong Shift.
  MakeStore(bartek, {TwoRuns()[0]});
  const ToolRun csv =
      Tool({"--klasa", ala.Path().string(), bartek.Path().string(), nobody.Path().string(), "--csv"});
  // One folder has no store; the report still succeeds, and that folder is named on the error
  // stream.
  EXPECT_EQ(csv.code, 0);
  std::istringstream lines(csv.out);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  // The first 40 characters only; the cut falls inside the name of the next column.
  EXPECT_EQ(header.substr(0, 40), "uczen,przebiegi,ocena_1,predkosc_1,ocena");
  // The three extra characters are ",2,": the learner is named by the folder and has two runs.
  EXPECT_EQ(first.substr(0, ala.Path().filename().string().size() + 3),
            ala.Path().filename().string() + ",2,");
  EXPECT_NE(first.find(",mierna,18"), std::string::npos) << first;
  // A header and three learners: the one without a store keeps a row too.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 4);
  EXPECT_NE(csv.err.find("historia.sqlite: no such file"), std::string::npos) << csv.err;
  const ToolRun text = Tool({"--klasa", ala.Path().string(), bartek.Path().string()});
  // One wrong Shift from each learner, added up for the whole class.
  EXPECT_NE(text.out.find("Shift po złej stronie: 2 razy"), std::string::npos) << text.out;
}

// Learners by the name of their preferences, else by folder (a per-user folder by its home);
// a name two learners share gets the folder; a file others could have put there, or a name
// that is no fit text, is not taken.
TEST(ProgressTool, TheClassReportNamesLearnersByTheirPreferences) {
  TempDir root;
  const std::filesystem::path base = root.Path();
  // Makes a learner's folder and returns its path. An empty ini text means no preferences file at
  // all, which leaves the folder as the only source of a name.
  const auto learner = [&](const std::string& folder, const std::string& ini) {
    std::filesystem::create_directories(base / folder);
    if (!ini.empty()) std::ofstream(base / folder / "tastopisarz.ini") << ini;
    return (base / folder).string();
  };
  const std::vector<std::string> dirs = {
      learner("a1", "# klasa 3b\nname = Ala Kowalska\n"),
      learner("a2", "intro = never\r\nname =   Ala Kowalska  \r\n"),
      learner("bartek", ""),
      learner("zenek", "name = Zenek\x1b[2J\n"),
      learner("otwarty", "name = Podrzucony\n"),
      learner("home/ola/.local/share/tastopisarz", ""),
      learner("home/ewa/.local/share/tastopisarz", ""),
  };
  // Makes the folder writable for its group, so another user could have placed the file there; the
  // name in it must be passed over.
  std::filesystem::permissions(base / "otwarty", std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  // This learner's preferences lie under .config in the same home, not beside the history, so the
  // tool has to find the home from the per-user data folder.
  std::filesystem::create_directories(base / "home/ewa/.config/tastopisarz");
  std::ofstream(base / "home/ewa/.config/tastopisarz/tastopisarz.ini") << "name = Ewa Żółkiewska\n";
  std::vector<std::string> args = {"--klasa"};
  args.insert(args.end(), dirs.begin(), dirs.end());
  args.push_back("--csv");
  const ToolRun csv = Tool(args);
  ASSERT_EQ(csv.code, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::vector<std::string> names;
  // Takes each row up to its first comma, which is enough because the names used here contain
  // none.
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(',')));
  // Rows follow the order of the arguments. The CRLF line ends and extra spaces of a2 are trimmed,
  // so its name equals that of a1 and both get their folder. The escape character in zenek's name
  // makes it unfit, and the folder's name stands in.
  const std::vector<std::string> expected = {
      "uczen", "Ala Kowalska (a1)", "Ala Kowalska (a2)", "bartek", "zenek", "otwarty",
      "ola",   "Ewa Żółkiewska"};
  EXPECT_EQ(names, expected);
  EXPECT_NE(csv.err.find("otwarty/tastopisarz.ini: the name was not read"), std::string::npos) << csv.err;

  // The same folder name twice (two homes' per-user folders): the whole path tells them apart.
  learner("x/ola/.local/share/tastopisarz", "");
  // dirs[5] is the other per-user folder whose home is called ola. The short name is the same for
  // both, so it cannot serve to tell them apart.
  const ToolRun text = Tool({"--klasa", dirs[5], (base / "x/ola/.local/share/tastopisarz").string()});
  EXPECT_NE(text.out.find("ola (" + dirs[5] + ")"), std::string::npos) << text.out;
}

TEST(KeyboardSnapshot, EveryKeyStandsWhereThePictureDrawsIt) {
  const KeyboardPicture picture = app::SnapshotKeyboard();
  // Asserted before the keys are looked at, because their tops and bottoms are row numbers of this
  // picture.
  ASSERT_EQ(picture.rows.size(), 11u);
  const std::vector<testing::KeyRectangle> expected = testing::PictureKeys();
  // With equal counts and every expected code found below, the snapshot can hold no key beyond
  // those of the helper, provided codes are not repeated.
  ASSERT_EQ(picture.keys.size(), expected.size());
  for (const testing::KeyRectangle& want : expected) {
    const auto found = std::find_if(picture.keys.begin(), picture.keys.end(),
                                    [&](const KeyboardPicture::Key& key) { return key.code == want.code; });
    ASSERT_NE(found, picture.keys.end()) << want.name;
    // The columns agree as they stand, but the rows are shifted: a key with top_row 2 in the
    // helper is expected on picture rows 0 to 2, three rows with its frame.
    EXPECT_EQ(std::tie(found->first, found->last, found->top, found->bottom),
              std::make_tuple(want.first, want.last, want.top_row - 2, want.top_row))
        << want.name;
  }
}

}  // namespace
}  // namespace tasto::history

namespace tasto::history {
namespace {

// Two keys side by side share the column of the frame between them; each key's shade covers
// only the cells inside its own frame, so no shade lies over its neighbour.
TEST(HeatMap, AKeysShadeStaysInsideItsOwnFrame) {
  // A bare picture of 3 rows and 80 columns is enough: the shades are worked out from the keys'
  // edges, not from drawn characters. Both keys claim column 9, the frame they share.
  KeyboardPicture picture;
  picture.rows.assign(3, std::string(80, ' '));
  picture.keys = {{.code = 30, .first = 1, .last = 9, .top = 0, .bottom = 2},
                  {.code = 31, .first = 9, .last = 17, .top = 0, .bottom = 2}};
  Progress progress;
  progress.keys = {{.key = 30, .presses = 4, .errors = 1}, {.key = 31, .presses = 4, .errors = 3}};
  const std::string svg = HeatMapSvg(progress, picture);
  const auto rect_of = [&](int code) {
    // Looks for the key's code first and then back to the nearest "<rect" before it, since the
    // code stands after the position inside the same element.
    const std::size_t at = svg.rfind("<rect", svg.find("data-key=\"" + std::to_string(code) + "\""));
    int x = 0, y = 0, width = 0, height = 0;
    EXPECT_EQ(std::sscanf(svg.c_str() + at, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", &x, &y, &width,
                          &height),
              4);
    return std::array<int, 4>{x, y, width, height};
  };
  const auto a = rect_of(30), b = rect_of(31);
  constexpr int kCellWidth = 9, kCellHeight = 18;
  // Columns count from 1 and rows from 0. Inside the frame of columns 1 to 9 lie columns 2 to 8,
  // seven cells that begin at x = 9 and are 63 wide; of rows 0 to 2 only row 1 is inside.
  EXPECT_EQ(a, (std::array<int, 4>{1 * kCellWidth, 1 * kCellHeight, 7 * kCellWidth, 1 * kCellHeight}));
  EXPECT_EQ(b, (std::array<int, 4>{9 * kCellWidth, 1 * kCellHeight, 7 * kCellWidth, 1 * kCellHeight}));
  // The first shade ends at 9 + 63 = 72 and the second begins at 81; the nine units between them
  // are the shared column.
  EXPECT_LE(a[0] + a[2], b[0]);
  EXPECT_NE(svg.find("1 błąd na 4 naciśnięcia"), std::string::npos) << svg;
  EXPECT_NE(svg.find("3 błędy na 4 naciśnięcia"), std::string::npos) << svg;
}

TEST(HeatMap, CountsTakeThePolishFormTheirNumberAsks) {
  // 1 takes the first form. Numbers ending in 2, 3 or 4 take the second, as 22 and 123 do, unless
  // they end in 12, 13 or 14, as 112 does. The rest, 0 included, take the third.
  const struct {
    std::uint64_t count;
    const char* text;
  } cases[] = {{0, "0 błędów"},  {1, "1 błąd"},    {2, "2 błędy"},   {4, "4 błędy"},    {5, "5 błędów"},
               {12, "12 błędów"}, {14, "14 błędów"}, {22, "22 błędy"}, {112, "112 błędów"}, {123, "123 błędy"}};
  for (const auto& c : cases) EXPECT_EQ(CountText(c.count, "błąd", "błędy", "błędów"), c.text);
  // This word needs two forms only: "raz" for exactly 1 and "razy" for the others, 11 included.
  EXPECT_EQ(TimesText(1), "1 raz");
  EXPECT_EQ(TimesText(3), "3 razy");
  EXPECT_EQ(TimesText(11), "11 razy");
}

}  // namespace
}  // namespace tasto::history
