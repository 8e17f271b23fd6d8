// Adds the per-work-group band statistics into one sum and one count per
// band, in work-group order. A single work-item runs it.
#pragma OPENCL FP_CONTRACT OFF

__kernel void reduce_sums_kernel(__global float* bandSums, __global uint* bandCounts,
                                 __global const float* partialSums,
                                 __global const uint* partialCounts, int bandCount,
                                 uint workGroupCount) {
  for (int g = 0; g < bandCount; ++g) {
    float sum = 0.0f;
    uint count = 0;
    for (uint group = 0; group < workGroupCount; ++group) {
      sum = sum + partialSums[(size_t)group * bandCount + g];
      count = count + partialCounts[(size_t)group * bandCount + g];
    }
    bandSums[g] = sum;
    bandCounts[g] = count;
  }
}
