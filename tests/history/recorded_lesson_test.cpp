// A whole lesson on the scripted machine, recorded by the recorder the hosts give the
// program: the run lands in historia.sqlite with the results page's figures and its wrong
// press kept as a wrong-side Shift.
#include <gtest/gtest.h>

#include "app/touch_typist.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "shell/program.h"
#include "support/harness.h"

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

}  // namespace
}  // namespace tasto::history
