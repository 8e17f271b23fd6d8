#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "filters/progress.h"
#include "support/testsupport.h"

TEST(ProgressReporter, WithoutSinkReportsNothingAndNeverAborts) {
  ProgressReporter reporter(nullptr);
  EXPECT_TRUE(reporter.Update(10));
  EXPECT_TRUE(reporter.Update(100));
}

TEST(ProgressReporter, AnswersFalseOnEveryUpdateAfterAnAbort) {
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  EXPECT_TRUE(reporter.Update(5));
  sink.RequestAbort();
  EXPECT_FALSE(reporter.Update(6));
  EXPECT_FALSE(reporter.Update(7));
  EXPECT_EQ(sink.reports(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(sink.Percent(), 7);
}

// The worker reports in a loop until it is told to stop, while another
// thread, which it has never synchronised with, watches the percentage and
// then asks for the abort: what the two share must be safe to share
// between threads. A flag that is not would let the loop run on until its
// deadline (and a thread sanitizer reports the race).
TEST(ProgressSink, AbortRequestedOnAnotherThreadReachesTheWorker) {
  ProgressSink sink;
  ProgressReporter reporter(&sink);
  std::atomic<bool> started{false};
  bool stoppedByTheAbort = false;
  std::thread worker([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
      if (!reporter.Update(step % 101)) {
        stoppedByTheAbort = true;
        return;
      }
      started.store(true, std::memory_order_relaxed);
    }
  });
  while (!started.load(std::memory_order_relaxed)) std::this_thread::yield();
  for (int look = 0; look < 1000; ++look) {
    const int percent = sink.Percent();
    ASSERT_GE(percent, 0);
    ASSERT_LE(percent, 100);
  }
  sink.RequestAbort();
  worker.join();
  EXPECT_TRUE(stoppedByTheAbort);
}
