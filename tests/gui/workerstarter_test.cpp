/*
 * Runs RunWorker and RunOneStepWithProgress against a real frame and real threads, and checks what
 * both sides saw. A worker talks to the GUI thread through a WorkerLink: it reports progress,
 * posts functions to be run there, with or without waiting for them, and asks whether it was
 * aborted. The calls block until the work is over, so closures record into the test's locals by
 * reference and the checks follow the return. Flags that both threads touch while the worker runs
 * are atomic.
 */
#include "filters/ui/workerstarter.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "filters/ui/workerruns.h"
#include "support/guitestsupport.h"

using guitest::FunctionThread;
using guitest::ShownFrame;
using guitest::WaitOnWorker;

namespace {

ProgressDialogSetup SetupFor(wxWindow* parent, int maximum = 100) {
  ProgressDialogSetup setup;
  setup.parent = parent;
  setup.title = "Progress";
  setup.message = "Please wait";
  setup.maximum = maximum;
  return setup;
}

// What the GUI thread saw at one timer tick while the worker ran.
struct Tick {
  bool frameEnabled;
  bool dialogShown;
  // -1 when no dialog was found, which the later check for at least 0 rejects.
  int dialogValue;
  bool onGuiThread;
};

}  // namespace

TEST(RunWorker, TimerTicksAndHandOversRunOnTheGuiThreadWhileTheFrameStaysDisabled) {
  ShownFrame frame;
  std::vector<Tick> ticks;
  // Atomic because the worker polls it while the GUI thread counts; the vector of ticks is touched
  // by the GUI thread alone.
  std::atomic<int> tickCount{0};
  wxTimer timer(frame.get());
  frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxGenericProgressDialog* dialog = guitest::FindProgressDialog();
    ticks.push_back(Tick{frame->IsEnabled(), dialog != nullptr && dialog->IsShown(),
                         dialog != nullptr ? dialog->GetValue() : -1, wxThread::IsMain()});
    ++tickCount;
  });
  timer.Start(5);

  WorkerLink link;
  std::vector<int> handedOver;
  std::vector<bool> handOverOnGuiThread;
  bool sawTicks = false;
  FunctionThread worker([&] {
    // The filters report 100 before their last steps; the dialog must not
    // hide and give the window back then.
    link.Report(100);
    // Counted after the report of 100, so the five further ticks show the window's state once the
    // work claims to be complete: with 2 ticks so far, the wait lasts until the count is 7.
    const int before = tickCount;
    sawTicks = WaitOnWorker([&] { return tickCount >= before + 5; });
    for (int i = 0; i < 3; ++i) {
      // i is captured by value: Post does not wait, so the loop may have moved on or ended when
      // the function runs.
      link.HandOvers().Post([&, i] {
        handedOver.push_back(i);
        handOverOnGuiThread.push_back(wxThread::IsMain());
      });
    }
  });
  const WorkerRun run = RunWorker(worker, link, SetupFor(frame.get()));
  timer.Stop();

  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.cancelled);
  EXPECT_TRUE(sawTicks) << "no timer event was processed while the worker ran";
  // Posted just before the worker ended, yet run before RunWorker returned.
  EXPECT_EQ(handedOver, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(handOverOnGuiThread, std::vector<bool>(3, true));
  // Stops the test here if too few ticks came, since the loop below would pass on an empty vector.
  ASSERT_GE(ticks.size(), 5u);
  for (const Tick& tick : ticks) {
    EXPECT_FALSE(tick.frameEnabled);
    EXPECT_TRUE(tick.dialogShown);
    EXPECT_GE(tick.dialogValue, 0);
    // One below the maximum of 100, although 100 was reported.
    EXPECT_LE(tick.dialogValue, 99);
    EXPECT_TRUE(tick.onGuiThread);
  }
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(guitest::FindProgressDialog(), nullptr);
}

TEST(RunWorker, AWorkerWaitingForItsHandOverIsAnsweredBeforeItGoesOn) {
  ShownFrame frame;
  WorkerLink link;
  std::vector<int> shown;
  std::vector<std::size_t> shownWhenWorkerWentOn;
  std::vector<bool> answers;
  FunctionThread worker([&] {
    for (int i = 0; i < 6; ++i) {
      link.Report(i * 10);
      // The vector needs no lock: the GUI thread appends while the worker is held in PostAndWait.
      // The size read next is therefore exact, 1 after the first pass and 6 after the last;
      // without the wait it could still be 0 on the first.
      answers.push_back(link.HandOvers().PostAndWait([&, i] { shown.push_back(i); }));
      shownWhenWorkerWentOn.push_back(shown.size());
    }
  });
  const WorkerRun run = RunWorker(worker, link, SetupFor(frame.get()));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(shownWhenWorkerWentOn, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(answers, std::vector<bool>(6, true));
}

TEST(RunWorker, CancelClickedInTheDialogReachesTheWorkerAsAbort) {
  ShownFrame frame;
  WorkerLink link;
  bool sawAbort = false;
  bool clickHandedOver = false;
  FunctionThread worker([&] {
    link.Report(10);
    clickHandedOver = link.HandOvers().PostAndWait(guitest::ClickProgressDialogCancel);
    // Waits for the flag instead of reading it once, because the click having been handled does
    // not by itself mean that the abort has been passed on.
    sawAbort = WaitOnWorker([&] { return link.IsAborted(); });
  });
  const WorkerRun run = RunWorker(worker, link, SetupFor(frame.get()));
  EXPECT_TRUE(clickHandedOver);
  EXPECT_TRUE(sawAbort) << "the click on Cancel never reached the worker";
  EXPECT_TRUE(run.cancelled);
  EXPECT_TRUE(frame->IsEnabled());
}

TEST(RunWorker, ProgressBeyondTheMaximumNeverReachesTheDialogAndTheEndLeavesNoDialog) {
  ShownFrame frame;
  WorkerLink link;
  std::vector<int> values;
  FunctionThread worker([&] {
    for (int reported : {1, 2, 3, 7}) {
      link.Report(reported);
      link.HandOvers().PostAndWait([&values] {
        // The starter updates the dialog after running hand-overs; look at
        // it on the next one.
        values.push_back(guitest::FindProgressDialog()->GetValue());
      });
    }
  });
  // With a maximum of 3, the reports 3 and 7 reach or pass the limit, and 2 is the highest value
  // the dialog may show.
  const WorkerRun run = RunWorker(worker, link, SetupFor(frame.get(), 3));
  EXPECT_TRUE(run.started);
  ASSERT_EQ(values.size(), 4u);
  for (int value : values) EXPECT_LE(value, 2);
  EXPECT_EQ(guitest::FindProgressDialog(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}

TEST(RunWorker, AThreadThatCannotBeStartedIsReportedAndNotWaitedFor) {
  ShownFrame frame;
  WorkerLink link;
  std::atomic<bool> release{false};
  FunctionThread worker([&release] { WaitOnWorker([&release] { return release.load(); }); });
  // A thread that was created already cannot be created again: the
  // starter's Create() fails as it would when the system has no thread left.
  ASSERT_EQ(worker.Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(worker.Run(), wxTHREAD_NO_ERROR);
  bool handOverRan = false;
  // Posted before the call, so a starter that ran hand-overs despite the failed start would set
  // the flag.
  link.HandOvers().Post([&handOverRan] { handOverRan = true; });

  const WorkerRun run = RunWorker(worker, link, SetupFor(frame.get()));
  // Had the starter waited, it would still be waiting: the worker has not
  // been released yet.
  EXPECT_FALSE(run.started);
  EXPECT_FALSE(handOverRan);
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(guitest::FindProgressDialog(), nullptr);
  // Must come before Wait, which returns once the thread has ended, while the thread is itself
  // waiting for this flag. Joining here also keeps the locals alive for as long as the worker uses
  // them.
  release = true;
  worker.Wait();
}

TEST(RunOneStepWithProgress, RunsTheStepOnAWorkerWhileTheDialogSaysWhatHappensWithoutCancel) {
  ShownFrame frame;
  std::atomic<bool> looked{false};
  std::string message;
  // Starts as true, the failing value, so the test cannot pass if the timer never got to look;
  // stepOnGuiThread below does the same for a step that never ran.
  bool cancelShown = true;
  wxTimer timer(frame.get());
  frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxGenericProgressDialog* dialog = guitest::FindProgressDialog();
    // Ticks before the dialog exists are passed over, and after the first look the recorded values
    // stay as they are.
    if (dialog == nullptr || looked) return;
    message = dialog->GetMessage().utf8_string();
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    // A missing button and a hidden one both count as no Cancel.
    cancelShown = cancel != nullptr && cancel->IsShown();
    looked = true;
  });
  timer.Start(5);
  bool stepOnGuiThread = true;
  bool stepSawTheLook = false;
  RunOneStepWithProgress(frame.get(), "Please wait, reading", [&] {
    stepOnGuiThread = wxThread::IsMain();
    // The step goes on only once the GUI thread has looked at the dialog:
    // the window stays alive while a step runs.
    stepSawTheLook = WaitOnWorker([&] { return looked.load(); });
  });
  timer.Stop();
  EXPECT_FALSE(stepOnGuiThread);
  EXPECT_TRUE(stepSawTheLook) << "no timer tick arrived while the step ran";
  EXPECT_EQ(message, "Please wait, reading");
  EXPECT_FALSE(cancelShown) << "a step that cannot stop offers Cancel";
  EXPECT_EQ(guitest::FindProgressDialog(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}
