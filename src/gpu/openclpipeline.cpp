// The Standard Filter on the OpenCL device.
//
// The planes stay on the device from the upload to the read-back. Every step
// is finished on the device before the next is enqueued, and each of the 71
// steps of a full run reports progress. The noise of a level is summed per
// tile in single precision on the device and the tiles are combined in
// double precision on the host, where the band sigmas are computed by the
// very code the CPU engine uses: OpenCL 1.0 does not promise doubles on a
// device, and the CPU engine sums these statistics in double.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

#include "filters/multiscaleplanefilter.h"
#include "filters/progress.h"
#include "gpu/devicebuffer.h"
#include "gpu/errorlog.h"
#include "gpu/failurepoints.h"
#include "gpu/openclfilter.h"

class GpuPipelineRun {
 public:
  GpuPipelineRun(OpenCLFilter& filter, ProgressReporter* reporter)
      : filter_(filter),
        cl_(filter.entryPoints),
        reporter_(reporter),
        rgbInput_(cl_),
        yPlane_(cl_),
        crPlane_(cl_),
        cbPlane_(cl_),
        workPlaneA_(cl_),
        workPlaneB_(cl_),
        bandSums_(cl_),
        bandCounts_(cl_),
        partialSums_(cl_),
        partialCounts_(cl_),
        rgbOutput_(cl_) {}

  // Every buffer still held is released when the run object goes away.
  RgbBuffer Run(const std::uint8_t* rgb, unsigned width, unsigned height,
                const GpuFilterParameters& parameters);

 private:
  // Waits until the device has finished everything enqueued, then reports.
  void FinishStep();
  bool CreateBuffer(DeviceBuffer& buffer, std::size_t bytes, int failureNumber);
  // Sets the arguments in index order; logs the number of the first that
  // fails.
  template <typename... Arguments>
  bool SetArguments(cl_kernel kernel, const int* failureNumbers, const Arguments&... arguments);
  bool Launch1D(cl_kernel kernel, std::size_t globalSize, int failureNumber);
  bool Launch2D(cl_kernel kernel, int failureNumber);
  bool FilterChannel(cl_mem plane, bool isChroma, const PlaneFilterParameters& parameters);
  bool CombineNoiseStatistics(BandStatistics& statistics);
  bool UploadSigmas(const BandStatistics& statistics);

  OpenCLFilter& filter_;
  const OpenClEntryPoints& cl_;
  ProgressReporter* reporter_;
  int stepsDone_ = 0;
  unsigned width_ = 0;
  unsigned height_ = 0;
  DeviceBuffer rgbInput_;
  DeviceBuffer yPlane_;
  DeviceBuffer crPlane_;
  DeviceBuffer cbPlane_;
  DeviceBuffer workPlaneA_;
  DeviceBuffer workPlaneB_;
  DeviceBuffer bandSums_;
  DeviceBuffer bandCounts_;
  DeviceBuffer partialSums_;
  DeviceBuffer partialCounts_;
  DeviceBuffer rgbOutput_;
};

namespace {

// Progress after the n-th step: 3 per step, held below 100 because the
// worker's final 100 is what closes the progress display.
int StepPercent(int stepsDone) { return std::min(3 * stepsDone, 99); }

// The engine parameters of channel c (0 Y, 1 Cr, 2 Cb) from the 18 values.
PlaneFilterParameters ChannelParameters(const GpuFilterParameters& all, int channel) {
  const int* values = all.values + 6 * channel;
  PlaneFilterParameters parameters;
  parameters.noiseLow = values[0];
  parameters.noiseMid = values[1];
  parameters.noiseHigh = values[2];
  parameters.reductionLow = values[3];
  parameters.reductionMid = values[4];
  parameters.reductionHigh = values[5];
  parameters.isLuma = channel == 0;
  parameters.isChroma = channel != 0;
  return parameters;
}

}  // namespace

void GpuPipelineRun::FinishStep() {
  cl_.clFlush(filter_.commandQueue);
  cl_.clFinish(filter_.commandQueue);
  ++stepsDone_;
  // The answer is not looked at: a GPU run always goes on to its result.
  if (reporter_ != nullptr) reporter_->Update(StepPercent(stepsDone_));
}

bool GpuPipelineRun::CreateBuffer(DeviceBuffer& buffer, std::size_t bytes, int failureNumber) {
  const cl_int status = buffer.Create(filter_.context, bytes);
  if (status != CL_SUCCESS) LogErrorWithStatus(failureNumber, status);
  return status == CL_SUCCESS;
}

template <typename... Arguments>
bool GpuPipelineRun::SetArguments(cl_kernel kernel, const int* failureNumbers,
                                  const Arguments&... arguments) {
  cl_uint index = 0;
  cl_int status = CL_SUCCESS;
  const bool done = ((status = cl_.clSetKernelArg(kernel, index, sizeof(arguments), &arguments),
                      status == CL_SUCCESS && ++index) &&
                     ...);
  if (!done) LogErrorWithStatus(failureNumbers[index], status);
  return done;
}

bool GpuPipelineRun::Launch1D(cl_kernel kernel, std::size_t globalSize, int failureNumber) {
  const cl_int status = cl_.clEnqueueNDRangeKernel(filter_.commandQueue, kernel, 1, nullptr,
                                                   &globalSize, nullptr, 0, nullptr, nullptr);
  if (status != CL_SUCCESS) LogErrorWithStatus(failureNumber, status);
  return status == CL_SUCCESS;
}

bool GpuPipelineRun::Launch2D(cl_kernel kernel, int failureNumber) {
  const cl_int status =
      cl_.clEnqueueNDRangeKernel(filter_.commandQueue, kernel, 2, nullptr, filter_.globalSize2D,
                                 filter_.localSize2D, 0, nullptr, nullptr);
  if (status != CL_SUCCESS) LogErrorWithStatus(failureNumber, status);
  return status == CL_SUCCESS;
}

RgbBuffer GpuPipelineRun::Run(const std::uint8_t* rgb, unsigned width, unsigned height,
                              const GpuFilterParameters& parameters) {
  using namespace failurepoint;
  OpenCLFilter& f = filter_;
  width_ = width;
  height_ = height;

  // Work sizes. The 2-D launches may reach beyond the image, to a multiple
  // of the work-group size; their kernels skip the items outside it.
  const LaunchShape shape = f.ChooseLaunchShape(width, height);
  const std::size_t pixels = PixelCount(width, height);
  f.globalSize2D[0] = shape.globalX;
  f.globalSize2D[1] = shape.globalY;
  f.globalSize1D = pixels;
  f.localSize2D[0] = shape.local.x;
  f.localSize2D[1] = shape.local.y;
  const std::size_t groups = (std::size_t{shape.globalX} / shape.local.x) *
                             (std::size_t{shape.globalY} / shape.local.y);
  f.workGroupCount = static_cast<unsigned>(groups);
  f.groupBandSize = groups * static_cast<std::size_t>(f.bandCount);
  f.bandSize = static_cast<std::size_t>(f.bandCount);
  const std::size_t planeBytes = pixels * sizeof(cl_float);
  const std::size_t rgbBytes = pixels * 3;

  // Upload and conversion to planes.
  if (!CreateBuffer(rgbInput_, rgbBytes, kCreateRgbInput) ||
      !CreateBuffer(yPlane_, planeBytes, kCreateYPlane) ||
      !CreateBuffer(crPlane_, planeBytes, kCreateCrPlane) ||
      !CreateBuffer(cbPlane_, planeBytes, kCreateCbPlane)) {
    return nullptr;
  }
  const cl_int written = cl_.clEnqueueWriteBuffer(f.commandQueue, rgbInput_.get(), CL_TRUE, 0,
                                                  rgbBytes, rgb, 0, nullptr, nullptr);
  if (written != CL_SUCCESS) {
    LogErrorWithStatus(kWriteRgbInput, written);
    return nullptr;
  }
  if (!SetArguments(f.rgb2ycrcbKernel, kRgb2YCrCb, rgbInput_.get(), yPlane_.get(),
                    crPlane_.get(), cbPlane_.get()) ||
      !Launch1D(f.rgb2ycrcbKernel, f.globalSize1D, kRgb2YCrCb[4])) {
    return nullptr;
  }
  FinishStep();
  rgbInput_.Release();

  // Working planes and noise statistics.
  const std::size_t bandBytes = f.bandSize * sizeof(cl_float);
  const std::size_t partialBytes = f.groupBandSize * sizeof(cl_float);
  if (!CreateBuffer(workPlaneA_, planeBytes, kCreateWorkPlaneA) ||
      !CreateBuffer(workPlaneB_, planeBytes, kCreateWorkPlaneB) ||
      !CreateBuffer(bandSums_, bandBytes, kCreateBandSums) ||
      !CreateBuffer(bandCounts_, bandBytes, kCreateBandCounts) ||
      !CreateBuffer(partialSums_, partialBytes, kCreatePartialSums) ||
      !CreateBuffer(partialCounts_, partialBytes, kCreatePartialCounts)) {
    return nullptr;
  }

  const cl_mem channels[3] = {yPlane_.get(), crPlane_.get(), cbPlane_.get()};
  for (int c = 0; c < 3; ++c) {
    if (!FilterChannel(channels[c], c != 0, ChannelParameters(parameters, c))) return nullptr;
  }
  workPlaneA_.Release();
  workPlaneB_.Release();
  bandSums_.Release();
  bandCounts_.Release();
  partialSums_.Release();
  partialCounts_.Release();

  // Back to RGB and down to the host.
  if (!CreateBuffer(rgbOutput_, rgbBytes, kCreateRgbOutput)) return nullptr;
  if (!SetArguments(f.ycrcb2rgbKernel, kYCrCb2Rgb, rgbOutput_.get(), yPlane_.get(),
                    crPlane_.get(), cbPlane_.get()) ||
      !Launch1D(f.ycrcb2rgbKernel, f.globalSize1D, kYCrCb2Rgb[4])) {
    return nullptr;
  }
  FinishStep();
  yPlane_.Release();
  crPlane_.Release();
  cbPlane_.Release();

  RgbBuffer result = AllocateRgb(width, height);
  if (!result) return nullptr;
  const cl_int read = cl_.clEnqueueReadBuffer(f.commandQueue, rgbOutput_.get(), CL_TRUE, 0,
                                              rgbBytes, result.get(), 0, nullptr, nullptr);
  rgbOutput_.Release();
  cl_.clFlush(f.commandQueue);
  cl_.clFinish(f.commandQueue);
  if (read != CL_SUCCESS) return nullptr;
  return result;
}

bool GpuPipelineRun::FilterChannel(cl_mem plane, bool isChroma,
                                   const PlaneFilterParameters& parameters) {
  using namespace failurepoint;
  OpenCLFilter& f = filter_;
  const cl_mem planes[3] = {plane, workPlaneA_.get(), workPlaneB_.get()};
  const cl_int bandCount = f.bandCount;
  const cl_int width = static_cast<cl_int>(width_);
  const cl_int height = static_cast<cl_int>(height_);
  int src = 0;
  for (int level = 0; level < MultiScalePlaneFilter::kLevelCount; ++level) {
    const int dst = level % 2 + 1;
    const cl_int step = 1 << level;
    if (isChroma && level >= 3) continue;

    // Smoothing: median of nine at the two finest levels, the edge-weighted
    // mean above them.
    const bool median = level <= 1;
    const cl_kernel smoothKernel = median ? f.medianKernel : f.weightedMeanKernel;
    const int* smoothNumbers = median ? kMedian : kWeightedMean;
    if (!SetArguments(smoothKernel, smoothNumbers, planes[src], planes[dst], step, width,
                      height) ||
        !Launch2D(smoothKernel, smoothNumbers[5])) {
      return false;
    }
    FinishStep();

    if (!SetArguments(f.clearKernel, kClear, partialSums_.get(), partialCounts_.get()) ||
        !Launch1D(f.clearKernel, f.groupBandSize, kClear[2])) {
      return false;
    }
    FinishStep();

    const cl_float threshold = LevelThreshold(level);
    if (!SetArguments(f.estimateKernel, kEstimate, planes[src], planes[dst], partialSums_.get(),
                      partialCounts_.get(), bandCount, threshold, width, height) ||
        !Launch2D(f.estimateKernel, kEstimate[8])) {
      return false;
    }
    FinishStep();

    BandStatistics statistics;
    if (!CombineNoiseStatistics(statistics)) return false;
    FinishStep();
    if (!UploadSigmas(statistics)) return false;
    FinishStep();

    const LevelShrink shrink = ShrinkForLevel(parameters, level);
    const cl_float k = shrink.k;
    const cl_float r = shrink.r;
    if (!SetArguments(f.thresholdKernel, kThreshold, plane, planes[src], planes[dst],
                      bandSums_.get(), bandCount, k, r) ||
        !Launch1D(f.thresholdKernel, f.globalSize1D, kThreshold[7])) {
      return false;
    }
    FinishStep();
    src = dst;
  }
  // Work plane A holds the last smooth plane for five levels and for three.
  if (!SetArguments(f.residualKernel, kResidual, plane, workPlaneA_.get()) ||
      !Launch1D(f.residualKernel, f.globalSize1D, kResidual[2])) {
    return false;
  }
  FinishStep();
  return true;
}

bool GpuPipelineRun::CombineNoiseStatistics(BandStatistics& statistics) {
  OpenCLFilter& f = filter_;
  std::vector<cl_float> sums(f.groupBandSize);
  std::vector<cl_uint> counts(f.groupBandSize);
  cl_int status = cl_.clEnqueueReadBuffer(f.commandQueue, partialSums_.get(), CL_TRUE, 0,
                                          sums.size() * sizeof(cl_float), sums.data(), 0,
                                          nullptr, nullptr);
  if (status == CL_SUCCESS) {
    status = cl_.clEnqueueReadBuffer(f.commandQueue, partialCounts_.get(), CL_TRUE, 0,
                                     counts.size() * sizeof(cl_uint), counts.data(), 0, nullptr,
                                     nullptr);
  }
  if (status != CL_SUCCESS) {
    LogErrorWithStatus(failurepoint::kReduce[6], status);
    return false;
  }
  // Tile by tile in work-group order, each band in double.
  const int bands = std::min(f.bandCount, kBandCount);
  const std::size_t groups = f.groupBandSize / static_cast<std::size_t>(f.bandCount);
  for (std::size_t group = 0; group < groups; ++group) {
    for (int g = 0; g < bands; ++g) {
      const std::size_t entry = group * static_cast<std::size_t>(f.bandCount) + g;
      statistics.sum[g] += static_cast<double>(sums[entry]);
      statistics.count[g] += counts[entry];
    }
  }
  // The band counts buffer holds the combined counts, as its name says.
  std::vector<cl_uint> bandCounts(f.bandSize, 0);
  for (int g = 0; g < bands; ++g) {
    bandCounts[g] = static_cast<cl_uint>(std::min<std::size_t>(
        statistics.count[g], std::numeric_limits<cl_uint>::max()));
  }
  status = cl_.clEnqueueWriteBuffer(f.commandQueue, bandCounts_.get(), CL_TRUE, 0,
                                    bandCounts.size() * sizeof(cl_uint), bandCounts.data(), 0,
                                    nullptr, nullptr);
  if (status != CL_SUCCESS) {
    LogErrorWithStatus(failurepoint::kReduce[6], status);
    return false;
  }
  return true;
}

bool GpuPipelineRun::UploadSigmas(const BandStatistics& statistics) {
  OpenCLFilter& f = filter_;
  float sigma[kBandCount];
  statistics.Sigmas(sigma);
  std::vector<cl_float> values(f.bandSize, 0.0f);
  for (std::size_t g = 0; g < values.size() && g < static_cast<std::size_t>(kBandCount); ++g) {
    values[g] = sigma[g];
  }
  const cl_int status = cl_.clEnqueueWriteBuffer(f.commandQueue, bandSums_.get(), CL_TRUE, 0,
                                                 values.size() * sizeof(cl_float), values.data(),
                                                 0, nullptr, nullptr);
  if (status != CL_SUCCESS) {
    LogErrorWithStatus(failurepoint::kSigma[2], status);
    return false;
  }
  return true;
}

RgbBuffer OpenCLFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                              const GpuFilterParameters& parameters, ProgressReporter* reporter) {
  if (!entryPointsComplete || !KernelsReady() || rgb == nullptr || width == 0 || height == 0) {
    return nullptr;
  }
  // The kernels address pixels by int coordinates, and the byte counts must
  // not wrap around.
  if (width > INT_MAX || height > INT_MAX ||
      PixelCount(width, height) > std::numeric_limits<std::size_t>::max() / sizeof(cl_float)) {
    return nullptr;
  }
  try {
    GpuPipelineRun run(*this, reporter);
    return run.Run(rgb, width, height, parameters);
  } catch (...) {
    // Out of host memory for the statistics, or a reporter that threw: the
    // run has no result, and its buffers were released on the way out.
    return nullptr;
  }
}
