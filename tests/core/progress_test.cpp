#include <gtest/gtest.h>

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

TEST(ProgressSink, AbortRequestedOnAnotherThreadReachesTheWorker) {
  ProgressSink sink;
  ProgressReporter reporter(&sink);
  std::thread observer([&sink] { sink.RequestAbort(); });
  observer.join();
  EXPECT_FALSE(reporter.Update(50));
}

TEST(SubrangeProgressSink, MapsOntoItsSliceAndSharesTheAbort) {
  testsupport::RecordingSink parent;
  SubrangeProgressSink second(parent, 50, 100);
  ProgressReporter reporter(&second);
  EXPECT_TRUE(reporter.Update(0));
  EXPECT_TRUE(reporter.Update(50));
  EXPECT_TRUE(reporter.Update(100));
  EXPECT_EQ(parent.reports(), (std::vector<int>{50, 75, 100}));
  parent.RequestAbort();
  EXPECT_FALSE(reporter.Update(100));
}
