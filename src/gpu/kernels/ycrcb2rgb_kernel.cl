// Y, Cr and Cb planes on the 0..1 scale back to RGB bytes, as the CPU does
// it: scale by 255, convert, truncate toward zero, clamp to 0..255.
#pragma OPENCL FP_CONTRACT OFF

uchar ToByte(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 255.0f) return 255;
  return (uchar)value;
}

__kernel void ycrcb2rgb_kernel(__global uchar* rgb, __global const float* yPlane,
                               __global const float* crPlane, __global const float* cbPlane) {
  const size_t i = get_global_id(0);
  const float y = 255.0f * yPlane[i];
  const float cr = 255.0f * crPlane[i];
  const float cb = 255.0f * cbPlane[i];
  const float crOffset = cr - 128.0f;
  const float cbOffset = cb - 128.0f;
  const float r = y + 1.402f * crOffset;
  const float g = y - 0.34414f * cbOffset - 0.71414f * crOffset;
  const float b = y + 1.772f * cbOffset;
  rgb[3 * i] = ToByte(r);
  rgb[3 * i + 1] = ToByte(g);
  rgb[3 * i + 2] = ToByte(b);
}
