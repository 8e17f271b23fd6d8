// A runtime that exports every OpenCL function but clReleaseProgram counts as
// no runtime: every operation fails without calling through a missing
// pointer, and nothing is logged.
#include <gtest/gtest.h>

#include <vector>

#include "../gpu/opencltestsupport.h"
#include "fakeopencl.h"
#include "filters/gpupath.h"
#include "gpu/gpustate.h"
#include "gpu/openclfilter.h"

namespace {

TEST(IncompleteRuntime, EveryOperationFailsAndNothingIsLogged) {
  opencltest::ScopedWorkingDirectory directory;
  FakeOpenCl fake;
  ASSERT_TRUE(fake.IsLoaded()) << "the fake runtime is not on LD_LIBRARY_PATH";
  fake.Reset();
  fake.SetPlatforms({2});

  OpenCLFilter filter;
  EXPECT_FALSE(filter.Initialize());
  EXPECT_FALSE(filter.IsRuntimeComplete());
  EXPECT_TRUE(filter.EnumerateDevices().empty());
  EXPECT_FALSE(filter.SelectDevice(0));
  EXPECT_FALSE(filter.BuildKernels());
  EXPECT_EQ(filter.BuildKernel("__kernel void k() {}", "k", nullptr), nullptr);
  const std::vector<std::uint8_t> pixels(64 * 64 * 3, 100);
  EXPECT_EQ(filter.Apply(pixels.data(), 64, 64, GpuFilterParameters{}, nullptr), nullptr);
  EXPECT_EQ(filter.ChooseLocalWorkSize(640, 480).x, 1u);
  // The loader looked up the two listing functions, but nothing was called.
  EXPECT_EQ(fake.CallCount(), 0);
  EXPECT_FALSE(directory.LogExists());
}

TEST(IncompleteRuntime, StartUpRecordsThatOpenClIsUnavailable) {
  opencltest::ScopedWorkingDirectory directory;
  EXPECT_FALSE(CreateOpenClFilter());
  EXPECT_FALSE(openClAvailable.load());
  EXPECT_NE(InstalledOpenClFilter(), nullptr);
  DestroyOpenClFilter();
  EXPECT_FALSE(directory.LogExists());
}

}  // namespace
