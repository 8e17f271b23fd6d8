// Turns a band's sum of squared details into its noise sigma:
// sqrt(sum / (1 + count)), 0 for a band without counted details.
#pragma OPENCL FP_CONTRACT OFF

__kernel void band_sigma_kernel(__global float* bandSums, __global const uint* bandCounts) {
  const size_t g = get_global_id(0);
  bandSums[g] = sqrt(bandSums[g] / (1.0f + (float)bandCounts[g]));
}
