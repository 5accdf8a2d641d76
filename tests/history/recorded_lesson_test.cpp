// A whole lesson on the scripted machine, recorded by the recorder the hosts give the
// program: the run lands in historia.sqlite with the results page's figures and its wrong
// press kept as a wrong-side Shift.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/progress_tool.h"
#include "app/touch_typist.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "shell/program.h"
#include "support/harness.h"
#include "text/code_page.h"

namespace tasto::history {
namespace {

TEST(RecordedLesson, ALessonRunLandsInTheStoreWithItsFiguresAndTheWrongSideShift) {
  testing::TempDir dir;
  testing::InstallProgramFiles(dir);
  pc::ScriptedMachine machine(testing::MachineIn(dir));
  std::string drill, results;
  machine.SetPace(60);
  // "Poziom II", item 2: lesson 23; its page, then the drill.
  for (const char* key : {"Right", "Down", "Down", "Enter"}) machine.Press(key);
  machine.Wait(1000);
  machine.Press("Space");
  machine.Wait(1000);
  machine.At([&] {
    const std::string row = testing::Row(machine.ScreenText(), 17);
    for (std::size_t i = 0; i < row.size(); i += 2) drill += row[i];
    while (!drill.empty() && drill.back() == ' ') drill.pop_back();
    // The first capital with the left Shift where the right one belongs, then as it should be.
    bool wrong_done = false;
    for (const char c : drill) {
      if (!wrong_done && c >= 'A' && c <= 'T' && std::string("QWERTASDFGZXCVB").find(c) != std::string::npos) {
        machine.Press("LShift+" + std::string(1, static_cast<char>(c - 'A' + 'a')));
        machine.Wait(400);
        wrong_done = true;
      }
      ASSERT_TRUE(app::TypeText(machine, std::string(1, c))) << c;
      machine.Wait(120);
    }
    ASSERT_TRUE(wrong_done) << drill;
    machine.Wait(1000);
    machine.At([&] {
      results = machine.ScreenText();
      machine.Press("Esc");  // the lesson left
      machine.Wait(500);
      machine.Press("Esc");  // "Koniec"
      machine.Press("Enter");
    });
  });
  std::vector<std::string> said;
  {
    Recorder recorder({.folder = dir.Path().string() + "/",
                       .say = [&](const std::string& text) { said.push_back(text); }});
    const int code =
        RunProgram(machine, 1, {.skip_intro = true, .run_observer = recorder.Observer()});
    EXPECT_EQ(code, 0) << machine.ScreenText();
  }
  EXPECT_TRUE(said.empty()) << said[0];
  ASSERT_EQ(drill.size(), 40u) << results;

  Status status;
  std::unique_ptr<Store> store = Store::Open(dir.File(kStoreName), Store::Access::kRead, 1000, status);
  ASSERT_TRUE(store) << status.reason;
  std::vector<StoredRun> runs;
  ASSERT_TRUE(store->Runs(true, runs, status));
  ASSERT_EQ(runs.size(), 1u);
  const StoredRun& run = runs[0];
  EXPECT_EQ(run.lesson, 23);
  EXPECT_EQ(run.mode, 2);
  EXPECT_FALSE(run.aborted);
  EXPECT_EQ(run.characters, 40);
  EXPECT_EQ(run.errors, 1);
  EXPECT_EQ(run.grade, "dostateczna");
  EXPECT_NE(testing::Row(results, 20).find("precyzja: " + std::to_string(run.precision) + " %"), std::string::npos)
      << results;
  EXPECT_NE(testing::Row(results, 21).find(": " + std::to_string(run.speed) + " WPM"), std::string::npos) << results;
  EXPECT_LE(std::abs(run.at - static_cast<std::int64_t>(std::time(nullptr))), 60);
  // Every character a press; the one wrong press a left Shift for the right one.
  std::uint32_t presses = 0;
  for (const KeyTally& key : run.tally.keys) presses += key.presses;
  EXPECT_EQ(presses, 41u);
  ASSERT_EQ(run.tally.wrong.size(), 1u);
  EXPECT_EQ(KindOf(run.tally.wrong[0]), MistakeKind::kWrongShiftSide);
  EXPECT_EQ(run.tally.wrong[0].mods, ModifierBits({.RightShift = true}));
  EXPECT_EQ(run.tally.wrong[0].pressedMods, ModifierBits({.LeftShift = true}));
}

std::vector<StoredRun> RunsIn(const std::string& path) {
  Status status;
  std::unique_ptr<Store> store = Store::Open(path, Store::Access::kRead, 1000, status);
  std::vector<StoredRun> runs;
  EXPECT_TRUE(store && store->Runs(true, runs, status)) << status.reason;
  return runs;
}

std::string Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = app::RunProgressTool(
      args, "/nonexistent/bin/tastopisarz-postepy", [](const std::string&) { return std::nullopt; }, out,
      err);
  EXPECT_EQ(code, 0) << err.str();
  return out.str();
}

// Lesson 28 (Polish letters) under the right-Alt rule: the run keeps the rule, and it goes
// through an export into another folder's store; an export without the rule still imports.
TEST(RecordedLesson, TheRightAltRuleIsKeptWithTheRunAndThroughAnExport) {
  testing::TempDir dir, home;
  testing::InstallProgramFiles(dir, false);
  Settings settings = StandardSettings();
  settings.polishMode = PolishMode::kSoftwareFont;  // the letters typed, not their plain twins
  dir.Write("TAST.CFG", testing::ConfigText(settings));
  pc::ScriptedMachine machine(testing::MachineIn(dir));
  std::string page, results;
  std::u32string drill;
  machine.SetPace(60);
  // "Poziom II", item 7: lesson 28.
  for (const char* key : {"Right", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"})
    machine.Press(key);
  machine.Wait(1000);
  machine.At([&] {
    page = machine.ScreenText();
    machine.Press("Space");
    machine.Wait(1000);
    machine.At([&] {
      // The drill's characters stand in every other cell of row 17.
      const std::string row = testing::Row(machine.ScreenText(), 17);
      for (std::size_t i = 0, n = 0; i < row.size(); ++n) {
        const std::optional<char32_t> c = text::DecodeUtf8(row, i);
        ASSERT_TRUE(c) << row;
        if (n % 2 == 0) drill += *c;
      }
      while (!drill.empty() && drill.back() == U' ') drill.pop_back();
      for (const char32_t c : drill) {
        std::string one;
        if (c == U'◄')
          one = "\n";  // the drill's Enter
        else
          text::AppendUtf8(one, c);
        ASSERT_TRUE(app::TypeText(machine, one, PolishLetterAlt::kRightAlt)) << one << " in " << row;
        machine.Wait(120);
      }
      machine.Wait(1000);
      machine.At([&] {
        results = machine.ScreenText();
        machine.Press("Esc");
        machine.Wait(500);
        machine.Press("Esc");
        machine.Press("Enter");
      });
    });
  });
  {
    Recorder recorder({.folder = dir.Path().string() + "/"});
    const int code = RunProgram(machine, 1,
                                {.skip_intro = true,
                                 .run_observer = recorder.Observer(),
                                 .polish_letters = PolishLetterAlt::kRightAlt});
    EXPECT_EQ(code, 0) << machine.ScreenText();
  }
  ASSERT_NE(page.find("Lekcja 28"), std::string::npos) << page;
  ASSERT_NE(drill.find_first_of(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), std::u32string::npos) << "no Polish letter drawn";
  const std::vector<StoredRun> runs = RunsIn(dir.File(kStoreName));
  ASSERT_EQ(runs.size(), 1u) << results;
  EXPECT_EQ(runs[0].lesson, 28);
  EXPECT_FALSE(runs[0].aborted) << results;
  EXPECT_EQ(runs[0].errors, 0) << results;  // every Polish letter by the right Alt was right
  EXPECT_EQ(runs[0].altRule, "right-alt");

  const std::string exported = home.File("eksport.json");
  Tool({dir.Path().string(), "--json", "-o", exported});
  Tool({home.Path().string(), "--import", exported});
  const std::vector<StoredRun> imported = RunsIn(home.File(kStoreName));
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(std::tie(imported[0].uid, imported[0].altRule, imported[0].speed),
            std::tie(runs[0].uid, runs[0].altRule, runs[0].speed));
  const std::string text_report = Tool({home.Path().string()});
  EXPECT_NE(text_report.find("· prawy Alt"), std::string::npos) << text_report;
  const std::string html = home.File("raport.html");
  Tool({home.Path().string(), "--html", html});
  std::stringstream report;
  report << std::ifstream(html).rdbuf();
  EXPECT_NE(report.str().find("<span class=\"alt\">prawy Alt</span>"), std::string::npos);

  // An export of a program that kept no rule: the run comes in, its rule unknown.
  std::stringstream text;
  text << std::ifstream(exported).rdbuf();
  std::string old = text.str();
  const std::size_t rule = old.find(", \"altRule\": \"right-alt\"");
  ASSERT_NE(rule, std::string::npos) << old;
  old.erase(rule, std::string(", \"altRule\": \"right-alt\"").size());
  const std::size_t uid = old.find(runs[0].uid);
  old.replace(uid, runs[0].uid.size(), "starszy-przebieg");
  home.Write("stary.json", old);
  Tool({home.Path().string(), "--import", home.File("stary.json")});
  const std::vector<StoredRun> both = RunsIn(home.File(kStoreName));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].uid, "starszy-przebieg");
  EXPECT_EQ(both[1].altRule, "");
}

}  // namespace
}  // namespace tasto::history
