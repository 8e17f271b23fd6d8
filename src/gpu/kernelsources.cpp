/*
 * Maps each GpuKernel value to its program text and to the function name looked up in that
 * program. BuildKernels asks for both with the same value, so the two switches must stay in step.
 */
#include "gpu/kernelsources.h"

std::string EmbeddedKernelSource(GpuKernel kernel) {
  using namespace embeddedkernels;
  switch (kernel) {
    case GpuKernel::Rgb2YCrCb: return rgb2ycrcb_kernel_source;
    case GpuKernel::YCrCb2Rgb: return ycrcb2rgb_kernel_source;
    case GpuKernel::Median: return median_smooth_kernel_source;
    // The enumerator and the OpenCL name differ here; KernelName pairs WeightedMean with
    // medium_kernel as well.
    case GpuKernel::WeightedMean: return medium_kernel_source;
    case GpuKernel::Clear: return clear_sums_kernel_source;
    case GpuKernel::Estimate: return estim_kernel_source;
    case GpuKernel::Reduce: return reduce_sums_kernel_source;
    case GpuKernel::Sigma: return band_sigma_kernel_source;
    case GpuKernel::Threshold: return soft_threshold_kernel_source;
    case GpuKernel::Residual: return add_residual_kernel_source;
  }
  // Reached only by a value outside the enumerators, such as a cast of 10, which yields an empty
  // text.
  return std::string();
}

const char* KernelName(GpuKernel kernel) {
  switch (kernel) {
    case GpuKernel::Rgb2YCrCb: return "rgb2ycrcb_kernel";
    case GpuKernel::YCrCb2Rgb: return "ycrcb2rgb_kernel";
    case GpuKernel::Median: return "median_smooth_kernel";
    case GpuKernel::WeightedMean: return "medium_kernel";
    case GpuKernel::Clear: return "clear_sums_kernel";
    case GpuKernel::Estimate: return "estim_kernel";
    case GpuKernel::Reduce: return "reduce_sums_kernel";
    case GpuKernel::Sigma: return "band_sigma_kernel";
    case GpuKernel::Threshold: return "soft_threshold_kernel";
    case GpuKernel::Residual: return "add_residual_kernel";
  }
  return "";
}
