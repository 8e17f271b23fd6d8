// Noise statistics of one tile (one work-group of the 2-D launch): per
// brightness band, the sum of the squared details strictly inside
// (-threshold, threshold) and their number. The launch may reach beyond the
// plane (to a multiple of the work-group size): the tiles at its right and
// bottom edges are then cut at the plane's border.
//
// The first work-item of the group sums the tile in row order, in single
// precision: a fixed order makes every run give the same sums, which atomics
// would not (and OpenCL 1.0 has no floating-point atomics). The host adds the
// tiles together in double precision.
#pragma OPENCL FP_CONTRACT OFF

#define MAX_BANDS 4

// The first band g whose lower bound 0.25 * (bandCount - 1 - g) the smooth
// value exceeds; bandCount for a value of 0 or below (no band).
int BrightnessBand(float smooth, int bandCount) {
  for (int g = 0; g < bandCount; ++g) {
    if (smooth > 0.25f * (float)(bandCount - 1 - g)) return g;
  }
  return bandCount;
}

__kernel void estim_kernel(__global const float* source, __global const float* smooth,
                           __global float* partialSums, __global uint* partialCounts,
                           int bandCount, float threshold, int planeWidth, int planeHeight) {
  if (get_local_id(0) != 0 || get_local_id(1) != 0) return;
  if (bandCount < 1 || bandCount > MAX_BANDS) return;
  const size_t width = (size_t)planeWidth;
  const size_t height = (size_t)planeHeight;
  const size_t x0 = get_group_id(0) * get_local_size(0);
  const size_t y0 = get_group_id(1) * get_local_size(1);
  const size_t x1 = min(x0 + get_local_size(0), width);
  const size_t y1 = min(y0 + get_local_size(1), height);
  float sums[MAX_BANDS];
  uint counts[MAX_BANDS];
  for (int g = 0; g < MAX_BANDS; ++g) {
    sums[g] = 0.0f;
    counts[g] = 0;
  }
  for (size_t y = y0; y < y1; ++y) {
    for (size_t x = x0; x < x1; ++x) {
      const size_t i = y * width + x;
      const float s = smooth[i];
      const float d = source[i] - s;
      const int band = BrightnessBand(s, bandCount);
      if (band == bandCount || !(-threshold < d && d < threshold)) continue;
      sums[band] = sums[band] + d * d;
      counts[band] = counts[band] + 1;
    }
  }
  const size_t group = get_group_id(1) * get_num_groups(0) + get_group_id(0);
  for (int g = 0; g < bandCount; ++g) {
    partialSums[group * bandCount + g] = partialSums[group * bandCount + g] + sums[g];
    partialCounts[group * bandCount + g] = partialCounts[group * bandCount + g] + counts[g];
  }
}
