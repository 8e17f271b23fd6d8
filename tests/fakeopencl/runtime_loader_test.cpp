// Loading the OpenCL runtime, listing devices and selecting one, against the
// fake runtime (LD_LIBRARY_PATH points the soname at it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gpu/opencltestsupport.h"
#include "fakeopencl.h"
#include "filters/gpupath.h"
#include "gpu/gpustate.h"
#include "gpu/openclfilter.h"

namespace {

// Drives a real OpenCLFilter against the fake runtime and checks what the filter returns, what it
// logs in a scratch directory, and what the fake counted. The fake's handle and the filter reach
// the same loaded library, so platforms set through one are what the other lists. A test lists the
// devices before it selects one, because ids refer to the latest listing. The start-up test at the
// end uses no fixture and works on the process-wide filter.
class FakeRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake_.IsLoaded()) << "the fake runtime is not on LD_LIBRARY_PATH";
    // The counts and injected failures live in the shared library, not in fake_, so those of an
    // earlier test could still be there.
    fake_.Reset();
    ASSERT_TRUE(filter_.Initialize());
  }

  std::vector<std::string> Names(const std::vector<OpenCLDeviceInfo>& list) {
    std::vector<std::string> names;
    for (const OpenCLDeviceInfo& record : list) names.push_back(record.GetName());
    return names;
  }

  // Members are destroyed in reverse order: the filter lets go of its OpenCL objects while the
  // fake's handle is still open and the scratch directory still exists.
  opencltest::ScopedWorkingDirectory directory_;
  FakeOpenCl fake_;
  OpenCLFilter filter_;
};

TEST_F(FakeRuntime, NumbersTheDevicesInPlatformThenDeviceOrder) {
  // Two platforms with 2 and 1 devices: ids 0 and 1 fall on platform 0, id 2 on platform 1.
  fake_.SetPlatforms({2, 1});
  const std::vector<OpenCLDeviceInfo> list = filter_.EnumerateDevices();
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].GetId(), i);
    EXPECT_EQ(list[i].GetName(), "Fake Device " + std::to_string(i));
    // The fake gives device i 2 + i units, here 2, 3 and 4, so swapped records would show.
    EXPECT_EQ(list[i].GetComputeUnits(), 2 + i);
  }
  EXPECT_EQ(list[1].GetVersion(), "OpenCL 1.0 Fake 0");
  EXPECT_EQ(list[2].GetVersion(), "OpenCL 1.0 Fake 1");

  // Id 2 is the second platform's device.
  ASSERT_TRUE(filter_.SelectDevice(2));
  EXPECT_EQ(fake_.LastContextDevice(), 2);
  EXPECT_FALSE(directory_.LogExists());
}

TEST_F(FakeRuntime, ASecondListingStartsAtZeroAndReplacesTheDevices) {
  fake_.SetPlatforms({2, 1});
  filter_.EnumerateDevices();
  ASSERT_TRUE(filter_.SelectDevice(0));
  fake_.SetPlatforms({1});
  const std::vector<OpenCLDeviceInfo> second = filter_.EnumerateDevices();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].GetId(), 0);

  // Id 2 belonged to the first listing only: the old context goes, and no
  // new one is asked for.
  const int contextCalls = fake_.ContextCalls();
  EXPECT_FALSE(filter_.SelectDevice(2));
  EXPECT_EQ(fake_.ContextCalls(), contextCalls);
  EXPECT_EQ(fake_.LiveContexts(), 0);
  // The same text as for a context the runtime refuses, although the fake's context count did not
  // move.
  EXPECT_EQ(directory_.LogLines(), (std::vector<std::string>{" at line 227"}));
  EXPECT_TRUE(filter_.SelectDevice(0));
  EXPECT_EQ(fake_.LastContextDevice(), 0);
}

TEST_F(FakeRuntime, NoPlatformGivesAnEmptyListAndNoLog) {
  fake_.SetPlatforms({});
  EXPECT_TRUE(filter_.EnumerateDevices().empty());
  // Two platforms without devices must look the same as no platform at all.
  fake_.SetPlatforms({0, 0});
  EXPECT_TRUE(filter_.EnumerateDevices().empty());
  EXPECT_FALSE(directory_.LogExists());
}

TEST_F(FakeRuntime, SelectingTheSameDeviceAgainMakesNoOpenClCall) {
  fake_.SetPlatforms({2});
  filter_.EnumerateDevices();
  ASSERT_TRUE(filter_.SelectDevice(1));
  // Taken after the first selection, so even a mere query in the second one would move the count.
  const int calls = fake_.CallCount();
  EXPECT_TRUE(filter_.SelectDevice(1));
  EXPECT_EQ(fake_.CallCount(), calls);

  // Another device: the old context and queue go, new ones come.
  EXPECT_TRUE(filter_.SelectDevice(0));
  EXPECT_EQ(fake_.LastContextDevice(), 0);
  EXPECT_EQ(fake_.LiveContexts(), 1);
  EXPECT_EQ(fake_.LiveQueues(), 1);
}

TEST_F(FakeRuntime, ARefusedContextLogsOneLineAndIsTriedAgainNextTime) {
  // No platforms are set here: the test relies on the fake offering a device 0 after its reset.
  filter_.EnumerateDevices();
  fake_.FailContextCreation(CL_OUT_OF_HOST_MEMORY);
  EXPECT_FALSE(filter_.SelectDevice(0));
  EXPECT_FALSE(filter_.HasContext());
  EXPECT_EQ(directory_.LogLines(), (std::vector<std::string>{" at line 227"}));

  // The injected status stays in force until it is replaced; CL_SUCCESS lifts it.
  fake_.FailContextCreation(CL_SUCCESS);
  const int contextCalls = fake_.ContextCalls();
  EXPECT_TRUE(filter_.SelectDevice(0));
  // One more creation call shows that the refused device was not remembered as selected.
  EXPECT_EQ(fake_.ContextCalls(), contextCalls + 1);
  EXPECT_TRUE(filter_.HasContext());
}

TEST_F(FakeRuntime, ARefusedQueueLogsOneLineAndLeavesNoContext) {
  filter_.EnumerateDevices();
  fake_.FailQueueCreation(CL_OUT_OF_RESOURCES);
  EXPECT_FALSE(filter_.SelectDevice(0));
  // The queue is created in a context that already exists, so this failure has a context to give
  // back.
  EXPECT_EQ(directory_.LogLines(), (std::vector<std::string>{" at line 233"}));
  EXPECT_EQ(fake_.LiveContexts(), 0);
  EXPECT_FALSE(filter_.HasContext());
}

TEST_F(FakeRuntime, BuildingWithoutAContextFailsAtTheFirstKernel) {
  // Nothing selected yet: no context to build in.
  EXPECT_FALSE(filter_.BuildKernels());
  EXPECT_EQ(directory_.LogLines(),
            (std::vector<std::string>{" at line 1819", "CL_INVALID_CONTEXT", " at line 317"}));
}

TEST_F(FakeRuntime, ARefusedProgramLogsItsNameAndTheFirstKernelsNumber) {
  filter_.EnumerateDevices();
  ASSERT_TRUE(filter_.SelectDevice(0));
  // The fake refuses every program with CL_OUT_OF_HOST_MEMORY.
  EXPECT_FALSE(filter_.BuildKernels());
  EXPECT_EQ(directory_.LogLines(),
            (std::vector<std::string>{" at line 1819", "CL_OUT_OF_HOST_MEMORY", " at line 317"}));
  EXPECT_FALSE(filter_.KernelsReady());
}

TEST_F(FakeRuntime, DestroyingTheFilterReleasesItsContextAndQueue) {
  {
    // A filter of its own, in a block, so that its destructor has run before the counts are read.
    // The fixture's filter selects nothing here and adds nothing to them.
    OpenCLFilter filter;
    ASSERT_TRUE(filter.Initialize());
    filter.EnumerateDevices();
    ASSERT_TRUE(filter.SelectDevice(0));
    EXPECT_EQ(fake_.LiveContexts(), 1);
  }
  EXPECT_EQ(fake_.LiveContexts(), 0);
  EXPECT_EQ(fake_.LiveQueues(), 0);
}

TEST(GpuStartUp, CreatesOneFilterAndRecordsThatTheRuntimeIsThere) {
  // Set first so that the later check proves that creation switches it off.
  gpuEnabled = true;
  ASSERT_TRUE(CreateOpenClFilter());
  EXPECT_TRUE(openClAvailable.load());
  EXPECT_FALSE(gpuEnabled.load());
  OpenCLFilter* installed = InstalledOpenClFilter();
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(openClFilter.load(), static_cast<StandardFilterGpuPath*>(installed));
  // A second creation succeeds and keeps the first filter, as the unchanged pointer shows.
  EXPECT_TRUE(CreateOpenClFilter());
  EXPECT_EQ(InstalledOpenClFilter(), installed);
  DestroyOpenClFilter();
  EXPECT_EQ(openClFilter.load(), nullptr);
  EXPECT_EQ(InstalledOpenClFilter(), nullptr);
  EXPECT_FALSE(openClAvailable.load());
}

}  // namespace
