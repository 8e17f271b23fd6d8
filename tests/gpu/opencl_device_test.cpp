// Device selection and kernel building on PoCL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/kernelsources.h"
#include "gpu/openclfilter.h"
#include "opencltestsupport.h"

namespace {

// Kernel texts with the sixth kernel broken while breakEstimate is set.
bool breakEstimate = false;
// Supplies the kernel texts to the fixture's filter. The flag is read at each call, so a test can
// break the sixth kernel for one build and restore it for the next on the same filter.
std::string SourcesWithBrokenEstimate(GpuKernel kernel) {
  if (breakEstimate && kernel == GpuKernel::Estimate) {
    return "__kernel void estim_kernel(__global float* a) { a[0] = undeclared; }";
  }
  return EmbeddedKernelSource(kernel);
}

// Counts the context, queue and kernel calls made through the filter.
OpenClEntryPoints original;
// Goes up on creation and release of both contexts and queues, so an unchanged value also rules
// out a release followed by a new creation.
int contextCalls = 0;
int kernelReleases = 0;

// This wrapper and the four below count the call and pass arguments and result on unchanged. The
// table holds plain function pointers, so their counters and the saved table are namespace
// variables.
cl_context CountCreateContext(const cl_context_properties* p, cl_uint n, const cl_device_id* d,
                              void(CL_CALLBACK* f)(const char*, const void*, size_t, void*),
                              void* u, cl_int* s) {
  ++contextCalls;
  return original.clCreateContext(p, n, d, f, u, s);
}
cl_command_queue CountCreateQueue(cl_context c, cl_device_id d, cl_command_queue_properties p,
                                  cl_int* s) {
  ++contextCalls;
  return original.clCreateCommandQueue(c, d, p, s);
}
cl_int CountReleaseContext(cl_context c) {
  ++contextCalls;
  return original.clReleaseContext(c);
}
cl_int CountReleaseQueue(cl_command_queue q) {
  ++contextCalls;
  return original.clReleaseCommandQueue(q);
}
cl_int CountReleaseKernel(cl_kernel k) {
  ++kernelReleases;
  return original.clReleaseKernel(k);
}

class PoclDevice : public ::testing::Test {
 protected:
  // Runs once, ahead of the first Initialize in this suite.
  static void SetUpTestSuite() { opencltest::EnsurePoclCacheDir(); }

  void SetUp() override {
    breakEstimate = false;
    ASSERT_TRUE(filter_.Initialize()) << "no OpenCL runtime";
    ASSERT_FALSE(filter_.EnumerateDevices().empty()) << "PoCL lists no device";
    OpenClEntryPoints& table = filter_.EntryPoints();
    // The copy must come before the replacements below, or each wrapper would call itself without
    // end.
    original = table;
    table.clCreateContext = CountCreateContext;
    table.clCreateCommandQueue = CountCreateQueue;
    table.clReleaseContext = CountReleaseContext;
    table.clReleaseCommandQueue = CountReleaseQueue;
    table.clReleaseKernel = CountReleaseKernel;
    contextCalls = 0;
    kernelReleases = 0;
  }

  opencltest::ScopedWorkingDirectory directory_;
  OpenCLFilter filter_{SourcesWithBrokenEstimate};
};

TEST_F(PoclDevice, SelectsTheDeviceAndBuildsAllKernels) {
  ASSERT_TRUE(filter_.SelectDevice(0));
  EXPECT_TRUE(filter_.HasContext());
  ASSERT_TRUE(filter_.BuildKernels());
  EXPECT_TRUE(filter_.KernelsReady());
  EXPECT_FALSE(directory_.LogExists());

  // Building again replaces the ten kernels.
  ASSERT_TRUE(filter_.BuildKernels());
  // The first build had nothing to release, so all the releases counted come from the second.
  EXPECT_EQ(kernelReleases, kGpuKernelCount);
}

TEST_F(PoclDevice, SelectingTheSameDeviceAgainKeepsContextAndKernels) {
  ASSERT_TRUE(filter_.SelectDevice(0));
  ASSERT_TRUE(filter_.BuildKernels());
  // Selecting has already counted its own creations, so only later calls can change this.
  const int calls = contextCalls;
  EXPECT_TRUE(filter_.SelectDevice(0));
  EXPECT_EQ(contextCalls, calls);
  EXPECT_EQ(kernelReleases, 0);
  EXPECT_TRUE(filter_.KernelsReady());
}

TEST_F(PoclDevice, ABrokenKernelLogsThreeLinesAndKeepsTheKernelsBeforeIt) {
  ASSERT_TRUE(filter_.SelectDevice(0));
  breakEstimate = true;
  EXPECT_FALSE(filter_.BuildKernels());
  EXPECT_FALSE(filter_.KernelsReady());
  // The broken text uses an undeclared name and does not compile, so the logged status is that of
  // a program without an executable.
  EXPECT_EQ(directory_.LogLines(), (std::vector<std::string>{
                                       " at line 1875", "CL_INVALID_PROGRAM_EXECUTABLE",
                                       " at line 390"}));
  // The five kernels built before it are still held: the next build
  // releases exactly those.
  breakEstimate = false;
  EXPECT_TRUE(filter_.BuildKernels());
  EXPECT_EQ(kernelReleases, 5);
  EXPECT_TRUE(filter_.KernelsReady());
}

TEST_F(PoclDevice, ReadsTheWorkGroupLimitsAsSizeValues) {
  ASSERT_TRUE(filter_.SelectDevice(0));
  // Read as 32-bit values the limits would fail and leave (1, 1).
  const LocalWorkSize local = filter_.ChooseLocalWorkSize(640, 480);
  // A product above 1 rules out the (1, 1) fallback.
  EXPECT_GT(local.x * local.y, 1u);
  // Whole groups must fill each side: a local width of 64 would pass, as 640 = 10 * 64, while 60
  // would leave 40.
  EXPECT_EQ(640u % local.x, 0u);
  EXPECT_EQ(480u % local.y, 0u);
}

}  // namespace
