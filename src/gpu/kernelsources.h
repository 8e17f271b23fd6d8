// The OpenCL C texts of the Standard Filter's ten kernels, one program per
// kernel, embedded at build time from src/gpu/kernels/.
#pragma once

#include <string>

namespace embeddedkernels {
extern const char rgb2ycrcb_kernel_source[];
extern const char ycrcb2rgb_kernel_source[];
extern const char median_smooth_kernel_source[];
extern const char medium_kernel_source[];
extern const char clear_sums_kernel_source[];
extern const char estim_kernel_source[];
extern const char reduce_sums_kernel_source[];
extern const char band_sigma_kernel_source[];
extern const char soft_threshold_kernel_source[];
extern const char add_residual_kernel_source[];
}  // namespace embeddedkernels

// The kernels in build order.
enum class GpuKernel {
  Rgb2YCrCb,
  YCrCb2Rgb,
  Median,
  WeightedMean,
  Clear,
  Estimate,
  Reduce,
  Sigma,
  Threshold,
  Residual,
};
constexpr int kGpuKernelCount = 10;

// Where the program texts come from: the embedded ones, or (in tests) texts
// of the caller's choice. Each text is produced right before its kernel is
// built and dropped right after.
using KernelSourceProvider = std::string (*)(GpuKernel kernel);
std::string EmbeddedKernelSource(GpuKernel kernel);

// The function name of each kernel in its program.
const char* KernelName(GpuKernel kernel);
