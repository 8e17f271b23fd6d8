// Zeroes one entry of the per-work-group band statistics.
#pragma OPENCL FP_CONTRACT OFF

__kernel void clear_sums_kernel(__global float* partialSums, __global uint* partialCounts) {
  const size_t i = get_global_id(0);
  partialSums[i] = 0.0f;
  partialCounts[i] = 0;
}
