/*
 * Exercises a queue that passes tasks from worker threads to the thread that pumps it, and a link
 * that carries progress one way and an abort request the other. In the queue tests the test's own
 * thread plays the GUI side, and a std::thread plays the worker where one is needed. Tasks run
 * when the GUI side calls RunPending, directly or through PumpUntil, except that PostAndWait on
 * the GUI thread runs its task inside the call. Results are plain variables captured by reference,
 * so the tests join the worker before they check them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "filters/handover.h"

using namespace std::chrono_literals;

namespace {

// Runs the GUI side until done() holds; gives up after a generous deadline
// so that a broken queue fails the test instead of hanging it.
template <typename Done>
bool PumpUntil(HandOverQueue& queue, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The wait is bounded because done() can turn true without another task arriving: workers set
    // their flag after their last post. A timeout is harmless, as RunPending then finds nothing to
    // run.
    queue.WaitForTask(10ms);
    queue.RunPending();
  }
  return true;
}

}  // namespace

TEST(HandOverQueue, RunsPostedTasksOnlyWhenPumpedAndInPostingOrder) {
  HandOverQueue queue;
  std::vector<std::string> log;
  std::thread worker([&queue, &log] {
    // The name is captured by value, since the loop variable is gone by the time the task runs.
    for (const char* name : {"a", "b", "c"}) queue.Post([&log, name] { log.push_back(name); });
  });
  worker.join();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue.RunPending(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(queue.RunPending(), 0u);
}

TEST(HandOverQueue, PostAndWaitReturnsOnlyAfterTheGuiSideRanTheTask) {
  HandOverQueue queue;
  const std::thread::id guiThread = std::this_thread::get_id();
  std::vector<int> shown;
  std::vector<std::size_t> shownWhenWorkerWentOn;
  std::vector<bool> ranOnGuiThread;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(queue.PostAndWait([&, i] {
        shown.push_back(i);
        ranOnGuiThread.push_back(std::this_thread::get_id() == guiThread);
      }));
      // Safe to read: the queue's lock orders the GUI side's write before this.
      shownWhenWorkerWentOn.push_back(shown.size());
    }
    finished = true;
  });
  EXPECT_TRUE(PumpUntil(queue, [&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(shownWhenWorkerWentOn, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ranOnGuiThread, std::vector<bool>(5, true));
}

TEST(HandOverQueue, PostAndWaitOnTheGuiThreadRunsAtOnce) {
  HandOverQueue queue;
  int runs = 0;
  // Nothing else pumps this queue, so a call that queued the task and waited would hang here.
  EXPECT_TRUE(queue.PostAndWait([&runs] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.RunPending(), 0u);
}

TEST(HandOverQueue, CloseReleasesAWaitingWorkerAndDropsLaterTasks) {
  HandOverQueue queue;
  std::atomic<bool> queued{false};
  // Starts as true, so the false expected below can only come from PostAndWait.
  bool answer = true;
  bool taskRan = false;
  std::thread worker([&] {
    queued = true;
    answer = queue.PostAndWait([&taskRan] { taskRan = true; });
  });
  // Wait until the task is queued, without running it.
  while (!queue.WaitForTask(10ms)) {
  }
  queue.Close();
  worker.join();
  EXPECT_TRUE(queued);
  EXPECT_FALSE(answer);
  EXPECT_FALSE(taskRan);

  queue.Post([&taskRan] { taskRan = true; });
  EXPECT_FALSE(queue.PostAndWait([&taskRan] { taskRan = true; }));
  EXPECT_EQ(queue.RunPending(), 0u);
  EXPECT_FALSE(taskRan);
}

TEST(HandOverQueue, AThrowingTaskReleasesItsWorkerWithFalseAndLaterTasksStillRun) {
  HandOverQueue queue;
  bool answer = true;
  bool laterRan = false;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    answer = queue.PostAndWait([] { throw std::runtime_error("no memory for the row"); });
    queue.Post([&laterRan] { laterRan = true; });
    finished = true;
  });
  EXPECT_TRUE(PumpUntil(queue, [&] { return finished.load(); }));
  worker.join();
  // The worker sets its flag after posting, so PumpUntil may stop with the later task still
  // queued. This call runs it in that case.
  queue.RunPending();
  EXPECT_FALSE(answer);
  EXPECT_TRUE(laterRan);
}

TEST(WorkerLink, CarriesProgressAndAbortLikeAnySink) {
  WorkerLink link;
  ProgressReporter reporter(&link);
  EXPECT_TRUE(reporter.Update(40));
  EXPECT_EQ(link.Percent(), 40);
  link.RequestAbort();
  EXPECT_FALSE(reporter.Update(41));
}
