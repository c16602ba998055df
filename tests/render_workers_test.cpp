// The worker threads of --all and --stems: every job runs once, the lines
// each says come out in job order whatever order the jobs end in, and after
// a job fails with the stopping status no new one starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "render/messages.h"
#include "render/render_workers.h"

using namespace chiptape;

namespace {

TEST(RenderWorkers, LinesComeInJobOrderAndTheWorstStatusWins) {
  constexpr uint32_t kJobs = 24;
  std::vector<std::atomic<int>> runs(kJobs);
  testing::internal::CaptureStderr();
  const int worst = RunInWorkers(kJobs, 4, 1000, 99, [&](uint32_t i) {
    runs[i].fetch_add(1);
    // Later jobs end sooner, so they finish before the ones before them.
    std::this_thread::sleep_for(std::chrono::milliseconds((kJobs - i) % 5));
    Message("job " + std::to_string(i));
    Message("job " + std::to_string(i) + " again");
    return i == 7 ? 3 : 0;
  });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(worst, 3);
  std::string expected;
  for (uint32_t i = 0; i < kJobs; ++i) {
    EXPECT_EQ(runs[i].load(), 1) << i;
    expected += "chiptape-render: job " + std::to_string(i) + "\n";
    expected += "chiptape-render: job " + std::to_string(i) + " again\n";
  }
  EXPECT_EQ(said, expected);
}

TEST(RenderWorkers, NoJobStartsAfterOneFailsWithTheStoppingStatus) {
  constexpr uint32_t kJobs = 40;
  std::atomic<uint32_t> started{0};
  testing::internal::CaptureStderr();
  const int worst = RunInWorkers(kJobs, 2, 1000, 5, [&](uint32_t i) {
    started.fetch_add(1);
    if (i == 3) return 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 0;
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(worst, 5);
  // Job 3 and at most the one job running beside it when it failed.
  EXPECT_LE(started.load(), 6u);
}

}  // namespace
