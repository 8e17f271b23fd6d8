// Device selection and kernel building.
#include <cstring>
#include <string>

#include "gpu/errorlog.h"
#include "gpu/failurepoints.h"
#include "gpu/openclfilter.h"

namespace {

// The build options: fixed and empty, so that no option of a later OpenCL
// version can make an older runtime refuse the build.
constexpr const char* kBuildOptions = "";

int BuildFailureNumber(GpuKernel kernel) {
  using namespace failurepoint;
  switch (kernel) {
    case GpuKernel::Rgb2YCrCb: return kBuildRgb2YCrCb;
    case GpuKernel::YCrCb2Rgb: return kBuildYCrCb2Rgb;
    case GpuKernel::Median: return kBuildMedian;
    case GpuKernel::WeightedMean: return kBuildWeightedMean;
    case GpuKernel::Clear: return kBuildClear;
    case GpuKernel::Estimate: return kBuildEstimate;
    case GpuKernel::Reduce: return kBuildReduce;
    case GpuKernel::Sigma: return kBuildSigma;
    case GpuKernel::Threshold: return kBuildThreshold;
    case GpuKernel::Residual: break;
  }
  return kBuildResidual;
}

}  // namespace

bool OpenCLFilter::SelectDevice(int id) {
  if (!entryPointsComplete) return false;
  selectedDeviceId = id;
  const auto found = devicesById.find(id);
  device = found != devicesById.end() ? found->second : nullptr;
  // The same device (also "none" twice): context, queue and kernels stay.
  if (device == contextDevice) return true;

  ReleaseKernels();
  ReleaseContext();
  // An unknown id has no device to create a context for; the runtime is not
  // asked (an ICD loader would dispatch through the null device).
  if (device == nullptr) {
    LogErrorLine(failurepoint::kCreateContext);
    return false;
  }
  cl_int status = CL_SUCCESS;
  context = entryPoints.clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
  if (status != CL_SUCCESS || context == nullptr) {
    if (context != nullptr) entryPoints.clReleaseContext(context);
    context = nullptr;
    LogErrorLine(failurepoint::kCreateContext);
    return false;
  }
  commandQueue = entryPoints.clCreateCommandQueue(context, device, 0, &status);
  if (status != CL_SUCCESS || commandQueue == nullptr) {
    commandQueue = nullptr;
    // No half-made state: without a queue the context is of no use, and a
    // later selection of the same id must try again.
    ReleaseContext();
    LogErrorLine(failurepoint::kCreateCommandQueue);
    return false;
  }
  contextDevice = device;
  return true;
}

bool OpenCLFilter::BuildKernels() {
  if (!entryPointsComplete) return false;
  ReleaseKernels();
  for (int k = 0; k < kGpuKernelCount; ++k) {
    const GpuKernel which = static_cast<GpuKernel>(k);
    cl_kernel built;
    {
      const std::string source = kernelSources(which);
      built = BuildKernel(source.c_str(), KernelName(which), device);
    }
    KernelMember(which) = built;
    if (built == nullptr) {
      LogErrorLine(BuildFailureNumber(which));
      return false;
    }
  }
  return true;
}

cl_kernel OpenCLFilter::BuildKernel(const char* source, const char* kernelName,
                                    cl_device_id forDevice) {
  if (!entryPointsComplete) return nullptr;
  // Without a context there is nothing to build in; the runtime would
  // answer exactly this.
  if (context == nullptr || source == nullptr || kernelName == nullptr) {
    LogErrorWithStatus(failurepoint::kCreateProgram, CL_INVALID_CONTEXT);
    return nullptr;
  }
  cl_int status = CL_SUCCESS;
  const std::size_t length = std::strlen(source);
  program = entryPoints.clCreateProgramWithSource(context, 1, &source, &length, &status);
  if (status != CL_SUCCESS || program == nullptr) {
    program = nullptr;
    LogErrorWithStatus(failurepoint::kCreateProgram, status);
    return nullptr;
  }
  // The build's own status is not examined: a program that failed to build
  // makes clCreateKernel fail, and that failure is what the log records.
  entryPoints.clBuildProgram(program, 1, &forDevice, kBuildOptions, nullptr, nullptr);

  cl_kernel kernel = entryPoints.clCreateKernel(program, kernelName, &status);
  if (status != CL_SUCCESS || kernel == nullptr) {
    LogErrorWithStatus(failurepoint::kCreateKernel, status);
    entryPoints.clReleaseProgram(program);
    program = nullptr;
    return nullptr;
  }
  status = entryPoints.clReleaseProgram(program);
  program = nullptr;
  if (status != CL_SUCCESS) {
    LogErrorWithStatus(failurepoint::kReleaseProgram, status);
    entryPoints.clReleaseKernel(kernel);
    return nullptr;
  }
  return kernel;
}
