// Adds the last level's smooth plane to the accumulated details.
#pragma OPENCL FP_CONTRACT OFF

__kernel void add_residual_kernel(__global float* channel, __global const float* lastSmooth) {
  const size_t i = get_global_id(0);
  channel[i] = channel[i] + lastSmooth[i];
}
