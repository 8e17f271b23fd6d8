// RGB bytes to Y, Cr and Cb planes on the 0..1 scale: the same formulas, in
// the same order, as the CPU conversion followed by the engine's scaling.
#pragma OPENCL FP_CONTRACT OFF

__kernel void rgb2ycrcb_kernel(__global const uchar* rgb, __global float* yPlane,
                               __global float* crPlane, __global float* cbPlane) {
  const size_t i = get_global_id(0);
  const float r = (float)rgb[3 * i];
  const float g = (float)rgb[3 * i + 1];
  const float b = (float)rgb[3 * i + 2];
  const float y = (0.299f * r + 0.587f * g) + 0.114f * b;
  const float cr = 0.5f * r - 0.418688f * g - 0.081312f * b + 128.0f;
  const float cb = -0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f;
  const float toUnit = 0.003921569f;  // 1/255 in single precision
  yPlane[i] = y * toUnit;
  crPlane[i] = cr * toUnit;
  cbPlane[i] = cb * toUnit;
}
