// Shrinks each detail towards zero and accumulates it into the channel
// plane. The detail is source - smooth; its threshold is the sigma of the
// smooth value's band times k, and a pixel in no band (smooth value 0 or
// below) takes the darkest band's threshold, as on the CPU.
//
// At level 0 the channel plane and the source plane are one buffer: adding
// the shrunk detail to the channel first and then storing it into the source
// leaves exactly the shrunk detail there.
#pragma OPENCL FP_CONTRACT OFF

int BrightnessBand(float smooth, int bandCount) {
  for (int g = 0; g < bandCount; ++g) {
    if (smooth > 0.25f * (float)(bandCount - 1 - g)) return g;
  }
  return bandCount - 1;  // no band: the darkest band's threshold
}

__kernel void soft_threshold_kernel(__global float* channel, __global float* source,
                                    __global const float* smooth, __global const float* sigmas,
                                    int bandCount, float k, float r) {
  const size_t i = get_global_id(0);
  const float s = smooth[i];
  const float d = source[i] - s;
  const float t = sigmas[BrightnessBand(s, bandCount)] * k;
  float v;
  if (-t <= d && d <= t) {
    v = d * r;
  } else if (d > t) {
    v = d - (1.0f - r) * t;
  } else {
    v = d + (1.0f - r) * t;
  }
  channel[i] = channel[i] + v;
  source[i] = v;
}
