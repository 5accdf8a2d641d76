// The class server's cache of open learner stores on real SQLite files: the bound on open
// stores, runs kept across a close and a reopen, uploads from many threads at once over more
// learners than the cache holds, and a read that makes no store.
#include "app/server/learner_stores.h"

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace tasto::server {
namespace {

history::StoredRun SampleRun(const std::string& uid) {
  history::StoredRun run;
  run.uid = uid;
  run.at = 1798000000;
  run.lesson = 3;
  run.mode = 1;
  run.characters = 120;
  run.grade = "dobra";
  run.tally.keys = {{.key = 30, .mods = 0, .presses = 12, .errors = 1, .milliseconds = 2400}};
  return run;
}

std::string FreshFolder(const char* name) {
  const std::string folder = testing::TempDir() + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::multiset<std::string> UidsOf(LearnerStores& stores, std::int64_t learner) {
  std::vector<history::StoredRun> runs;
  std::vector<history::KeyTotal> keys;
  history::Status status;
  EXPECT_TRUE(stores.Read(learner, runs, keys, status)) << status.reason;
  std::multiset<std::string> uids;
  for (const history::StoredRun& run : runs) uids.insert(run.uid);
  return uids;
}

TEST(LearnerStores, KeepsAtMostItsBoundOpenAndRunsSurviveTheClose) {
  LearnerStores stores(FreshFolder("learner_stores_bound"), 2);
  history::Status status;
  std::size_t added = 0;
  for (std::int64_t learner = 1; learner <= 4; ++learner) {
    ASSERT_TRUE(stores.Add(learner, {SampleRun("r" + std::to_string(learner))}, added, status))
        << status.reason;
    EXPECT_EQ(added, 1u);
    EXPECT_LE(stores.OpenCount(), 2u);
  }
  // Learner 1's store was closed on the way; reopened, it holds its run, and a resend is not
  // stored twice.
  EXPECT_EQ(UidsOf(stores, 1), std::multiset<std::string>{"r1"});
  ASSERT_TRUE(stores.Add(1, {SampleRun("r1"), SampleRun("r1b")}, added, status)) << status.reason;
  EXPECT_EQ(added, 1u);
  EXPECT_EQ(UidsOf(stores, 1), (std::multiset<std::string>{"r1", "r1b"}));
  EXPECT_LE(stores.OpenCount(), 2u);
}

TEST(LearnerStores, ManyThreadsOverMoreLearnersThanItHoldsLoseAndDoubleNothing) {
  const std::string folder = FreshFolder("learner_stores_threads");
  constexpr int kThreads = 8, kLearners = 12, kRounds = 6;
  {
    LearnerStores stores(folder, 3);
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        // Threads t and t + 4 send the same runs to the same learners: each run twice over.
        for (int r = 0; r < kRounds; ++r)
          for (int learner = t % 4; learner < kLearners; learner += 4) {
            history::Status status;
            std::size_t added = 0;
            if (!stores.Add(learner + 1, {SampleRun(std::to_string(learner) + "-" + std::to_string(r))},
                            added, status))
              ++failures;
          }
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_LE(stores.OpenCount(), 3u + kThreads);
  }
  // Read back by a cache of its own, from the files alone.
  LearnerStores again(folder, 4);
  for (int learner = 0; learner < kLearners; ++learner) {
    std::multiset<std::string> expected;
    for (int r = 0; r < kRounds; ++r) expected.insert(std::to_string(learner) + "-" + std::to_string(r));
    EXPECT_EQ(UidsOf(again, learner + 1), expected) << "learner " << learner;
  }
}

TEST(LearnerStores, ReadOfALearnerWithoutRunsMakesNoStore) {
  const std::string folder = FreshFolder("learner_stores_read");
  LearnerStores stores(folder, 4);
  EXPECT_TRUE(UidsOf(stores, 7).empty());
  EXPECT_FALSE(std::filesystem::exists(stores.PathOf(7)));
  history::Status status;
  ASSERT_TRUE(stores.Make(7, status)) << status.reason;
  EXPECT_TRUE(std::filesystem::exists(stores.PathOf(7)));
  EXPECT_TRUE(UidsOf(stores, 7).empty());
}

}  // namespace
}  // namespace tasto::server
