// The host side of the GPU pipeline on PoCL: progress, failures at every
// kind of step, and the release of every buffer on every path.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "filters/progress.h"
#include "gpu/openclfilter.h"
#include "opencltestsupport.h"
#include "support/testsupport.h"

namespace {

// Runs the whole GPU pipeline on a small noisy photo crop with wrapper functions placed between
// the filter and the OpenCL runtime. The wrappers share one global record, which numbers the
// calls, can make one chosen call fail, and remembers the buffers not yet released. Each fixture
// test starts with a fresh record and puts the runtime's own functions back at the end, because
// the filter is not owned by the fixture. The checks then compare the result, the progress
// reports, the log and the buffers left over.
constexpr unsigned kWidth = 96;
constexpr unsigned kHeight = 64;

// Interposes on the filter's entry points: counts the calls of each watched
// function, makes the n-th call of one of them fail, and tracks the buffers.
enum class Watched { CreateBuffer, WriteBuffer, ReadBuffer, SetKernelArg, Launch, None };

struct Interposer {
  OpenClEntryPoints original;
  Watched failing = Watched::None;
  int failAt = 0;
  cl_int failStatus = CL_OUT_OF_RESOURCES;
  // Indexed by the value of Watched. None has the value 5, one past the end, so it may stand in
  // failing but must not be passed to Fails.
  int calls[5] = {};
  // Buffers created through the wrapper and not yet released; anything left after a run is a leak.
  std::set<cl_mem> live;
  int created = 0;
  int strayReleases = 0;

  // The count goes up first, whichever function is set to fail. With failing = Launch and failAt =
  // 2, the second launch fails and the third passes again. A failAt of 0 never matches, since the
  // first call already counts as 1.
  bool Fails(Watched which) { return ++calls[static_cast<int>(which)] == failAt && which == failing; }
};
// Global because the OpenCL entry points are plain functions with no room for an object of the
// test.
Interposer interposer;

cl_mem CreateBuffer(cl_context c, cl_mem_flags f, size_t n, void* h, cl_int* s) {
  // A refused creation reports its status and gives null, as clCreateBuffer does, and enters
  // nothing in the live set.
  if (interposer.Fails(Watched::CreateBuffer)) {
    *s = interposer.failStatus;
    return nullptr;
  }
  cl_mem buffer = interposer.original.clCreateBuffer(c, f, n, h, s);
  if (buffer != nullptr) {
    interposer.live.insert(buffer);
    ++interposer.created;
  }
  return buffer;
}
// Releases are tracked but cannot be made to fail, so a clean-up after an injected failure runs
// undisturbed.
cl_int ReleaseMemObject(cl_mem buffer) {
  // A buffer released twice (or never created) is counted, not passed on.
  if (interposer.live.erase(buffer) == 0) {
    ++interposer.strayReleases;
    return CL_INVALID_MEM_OBJECT;
  }
  return interposer.original.clReleaseMemObject(buffer);
}
cl_int WriteBuffer(cl_command_queue q, cl_mem b, cl_bool k, size_t o, size_t n, const void* p,
                   cl_uint e, const cl_event* w, cl_event* v) {
  // An injected failure returns before the runtime is reached, so nothing is queued for that call.
  // The three wrappers below work the same way.
  if (interposer.Fails(Watched::WriteBuffer)) return interposer.failStatus;
  return interposer.original.clEnqueueWriteBuffer(q, b, k, o, n, p, e, w, v);
}
cl_int ReadBuffer(cl_command_queue q, cl_mem b, cl_bool k, size_t o, size_t n, void* p, cl_uint e,
                  const cl_event* w, cl_event* v) {
  if (interposer.Fails(Watched::ReadBuffer)) return interposer.failStatus;
  return interposer.original.clEnqueueReadBuffer(q, b, k, o, n, p, e, w, v);
}
cl_int SetKernelArg(cl_kernel k, cl_uint i, size_t n, const void* v) {
  if (interposer.Fails(Watched::SetKernelArg)) return interposer.failStatus;
  return interposer.original.clSetKernelArg(k, i, n, v);
}
cl_int Launch(cl_command_queue q, cl_kernel k, cl_uint d, const size_t* o, const size_t* g,
              const size_t* l, cl_uint e, const cl_event* w, cl_event* v) {
  if (interposer.Fails(Watched::Launch)) return interposer.failStatus;
  return interposer.original.clEnqueueNDRangeKernel(q, k, d, o, g, l, e, w, v);
}

class GpuPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    filter_ = opencltest::ReadyPoclFilter();
    ASSERT_NE(filter_, nullptr);
    OpenClEntryPoints& table = filter_->EntryPoints();
    // The fresh record drops the counts and buffers of the previous test. The runtime's functions
    // are stored in it before the table entries are replaced, so that the wrappers forward to them
    // and not to themselves.
    interposer = Interposer{};
    interposer.original = table;
    // A second copy, because the failure test overwrites the whole interposer for each case,
    // original included.
    savedOriginal_ = table;
    table.clCreateBuffer = CreateBuffer;
    table.clReleaseMemObject = ReleaseMemObject;
    table.clEnqueueWriteBuffer = WriteBuffer;
    table.clEnqueueReadBuffer = ReadBuffer;
    table.clSetKernelArg = SetKernelArg;
    table.clEnqueueNDRangeKernel = Launch;
    // Static, so the photo is loaded, cropped and given its noise once; each test then works on
    // its own copy.
    static const testsupport::RgbImage noisy = testsupport::AddGaussianNoise(
        testsupport::Crop(testsupport::LoadRgb(testsupport::FlowerPhotoPath()), 900, 600, kWidth,
                          kHeight),
        10.0);
    image_ = noisy;
    for (int i = 0; i < 18; ++i) parameters_.values[i] = 60;
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the filter may be null here.
    // Without the restore, later users of the filter would still go through the wrappers.
    if (filter_ != nullptr) filter_->EntryPoints() = savedOriginal_;
  }

  RgbBuffer Run(ProgressReporter* reporter = nullptr) {
    return filter_->Apply(image_.data(), kWidth, kHeight, parameters_, reporter);
  }

  opencltest::ScopedWorkingDirectory directory_;
  OpenCLFilter* filter_ = nullptr;
  OpenClEntryPoints savedOriginal_;
  testsupport::RgbImage image_;
  GpuFilterParameters parameters_;
};

TEST_F(GpuPipeline, ReportsAfterEachOf71StepsRisingAndBelow100) {
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  ASSERT_NE(Run(&reporter), nullptr);
  const std::vector<int>& reports = sink.reports();
  ASSERT_EQ(reports.size(), 71u);
  EXPECT_GT(reports.front(), 0);
  for (std::size_t i = 1; i < reports.size(); ++i) {
    // Equal neighbours are allowed: the value may stand still but not fall.
    EXPECT_GE(reports[i], reports[i - 1]) << "report " << i;
  }
  EXPECT_LT(reports.back(), 100);
  // The steps do not all weigh the same: 71 steps of 3 would reach 213, far beyond the limit of
  // 100.
  EXPECT_EQ(reports[0], 3);
  EXPECT_EQ(reports[1], 6);
  // Eleven buffers, each released once.
  EXPECT_EQ(interposer.created, 11);
  EXPECT_TRUE(interposer.live.empty());
  // An empty live set alone would not reveal a buffer released twice; this count does.
  EXPECT_EQ(interposer.strayReleases, 0);
  EXPECT_FALSE(directory_.LogExists());
}

TEST_F(GpuPipeline, AnAbortRequestDoesNotStopTheRun) {
  // The reference run has no reporter, so the comparison covers both the reporting and the abort
  // answer.
  const RgbBuffer undisturbed = Run();
  ASSERT_NE(undisturbed, nullptr);
  testsupport::RecordingSink sink(1);  // answers "abort" from the first report
  ProgressReporter reporter(&sink);
  const RgbBuffer aborted = Run(&reporter);
  ASSERT_NE(aborted, nullptr);
  EXPECT_EQ(sink.reports().size(), 71u);
  // All 96 * 64 * 3 = 18432 bytes must match, so the run was neither cut short nor altered.
  EXPECT_TRUE(std::equal(undisturbed.get(), undisturbed.get() + kWidth * kHeight * 3,
                         aborted.get()));
}

struct InjectedFailure {
  const char* step;
  Watched call;
  // Counted from 1 within each run, and separately for each watched function.
  int nth;
  cl_int status;
  // The exact lines expected in the log; empty means that the step fails without logging.
  std::vector<std::string> log;
};

// Launch numbers follow from the order of work. Launch 1 converts the colours, then each level
// takes four: smoothing, clear, estimate, threshold. Five levels of Y use 2 to 21 and its residual
// is 22. Cr and Cb have three levels each, 13 launches with the residual, so they take 23 to 35
// and 36 to 48, and the conversion back is 49. WeightedMeanLaunchLevel3 counts levels from 0. A
// change in the order of steps shifts these numbers.
const InjectedFailure kInjectedFailures[] = {
        InjectedFailure{"RgbInput", Watched::CreateBuffer, 1, CL_MEM_OBJECT_ALLOCATION_FAILURE,
                        {" at line 673", "CL_MEM_OBJECT_ALLOCATION_FAILURE"}},
        InjectedFailure{"CbPlane", Watched::CreateBuffer, 4, CL_OUT_OF_RESOURCES,
                        {" at line 697", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"WorkPlaneA", Watched::CreateBuffer, 5, CL_OUT_OF_HOST_MEMORY,
                        {" at line 760", "CL_OUT_OF_HOST_MEMORY"}},
        InjectedFailure{"PartialCounts", Watched::CreateBuffer, 10, CL_OUT_OF_RESOURCES,
                        {" at line 797", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"RgbOutput", Watched::CreateBuffer, 11, CL_OUT_OF_RESOURCES,
                        {" at line 1213", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"Upload", Watched::WriteBuffer, 1, CL_OUT_OF_RESOURCES,
                        {" at line 705", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"ConversionArgument0", Watched::SetKernelArg, 1, CL_INVALID_KERNEL,
                        {" at line 713", "CL_INVALID_KERNEL"}},
        InjectedFailure{"ConversionLaunch", Watched::Launch, 1, CL_INVALID_WORK_GROUP_SIZE,
                        {" at line 745", "CL_INVALID_WORK_GROUP_SIZE"}},
        // rgb2ycrcb 4, median 5, clear 2, then the estimate's argument 5.
        InjectedFailure{"EstimateThreshold", Watched::SetKernelArg, 17, -30,
                        {" at line 971", "UNKNOWN ERROR"}},
        InjectedFailure{"MedianLaunch", Watched::Launch, 2, CL_INVALID_KERNEL_ARGS,
                        {" at line 863", "CL_INVALID_KERNEL_ARGS"}},
        InjectedFailure{"EstimateLaunch", Watched::Launch, 4, CL_OUT_OF_RESOURCES,
                        {" at line 978", "CL_OUT_OF_RESOURCES"}},
        // Level 3 of Y: 1 + 3 levels of 4 launches + 1.
        InjectedFailure{"WeightedMeanLaunchLevel3", Watched::Launch, 14, CL_INVALID_KERNEL_ARGS,
                        {" at line 897", "CL_INVALID_KERNEL_ARGS"}},
        InjectedFailure{"ThresholdLaunch", Watched::Launch, 5, CL_INVALID_GLOBAL_WORK_SIZE,
                        {" at line 1164", "CL_INVALID_GLOBAL_WORK_SIZE"}},
        InjectedFailure{"ClearLaunchCr", Watched::Launch, 24, CL_OUT_OF_RESOURCES,
                        {" at line 923", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"ResidualLaunchY", Watched::Launch, 22, CL_OUT_OF_RESOURCES,
                        {" at line 1192", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"BackConversionLaunch", Watched::Launch, 49, CL_OUT_OF_RESOURCES,
                        {" at line 1252", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"PartialSumsReadBack", Watched::ReadBuffer, 1, CL_OUT_OF_RESOURCES,
                        {" at line 1031", "CL_OUT_OF_RESOURCES"}},
        InjectedFailure{"SigmaUpload", Watched::WriteBuffer, 3, CL_OUT_OF_RESOURCES,
                        {" at line 1056", "CL_OUT_OF_RESOURCES"}},
        // 2 read-backs per level over 11 levels, then the result: no log.
        InjectedFailure{"ResultReadBack", Watched::ReadBuffer, 23, CL_OUT_OF_RESOURCES, {}}};

// All cases run on the same filter, so each one also shows that the failure before it left the
// filter able to start again.
TEST_F(GpuPipeline, AFailedStepEndsWithoutResultLogsItAndReleasesEveryBuffer) {
  for (const InjectedFailure& failure : kInjectedFailures) {
    SCOPED_TRACE(failure.step);
    // Clears the counts, so that nth starts from 1 again, and the forwarding table with them; the
    // next line has to put that back before the run.
    interposer = Interposer{};
    interposer.original = savedOriginal_;
    interposer.failing = failure.call;
    interposer.failAt = failure.nth;
    interposer.failStatus = failure.status;
    // Removes the lines of the previous case, so that the comparison sees this case alone. The
    // result is ignored, as there may be no file yet.
    std::remove(directory_.LogPath().c_str());
    EXPECT_EQ(Run(), nullptr);
    EXPECT_EQ(directory_.LogLines(), failure.log);
    // The later the failure, the more there is to release: RgbOutput fails at the eleventh
    // creation, with ten buffers already held.
    EXPECT_TRUE(interposer.live.empty()) << interposer.live.size() << " buffers left";
    EXPECT_EQ(interposer.strayReleases, 0);
  }
}

// Uses a filter of its own, since the one from ReadyPoclFilter is already prepared.
TEST(GpuPipelineState, WithoutAPreparedDeviceThereIsNoResult) {
  opencltest::EnsurePoclCacheDir();
  opencltest::ScopedWorkingDirectory directory;
  OpenCLFilter filter;
  ASSERT_TRUE(filter.Initialize());
  filter.EnumerateDevices();
  // This gives a context and a queue, but BuildKernels is never called, so the kernels are what is
  // lacking.
  ASSERT_TRUE(filter.SelectDevice(0));
  const std::vector<std::uint8_t> pixels(64 * 64 * 3, 90);
  EXPECT_EQ(filter.Apply(pixels.data(), 64, 64, GpuFilterParameters{}, nullptr), nullptr);
  // Unlike a step that fails during a run, a filter that is not ready gives null without a log
  // line.
  EXPECT_FALSE(directory.LogExists());
}

}  // namespace
