// Edge-weighted mean of the nine step-spaced samples around each pixel:
// samples close in value to the pixel weigh most. Same samples, sample order
// and summation order as the CPU engine. The launch may reach beyond the
// plane (to a multiple of the work-group size): the items outside it do
// nothing.
#pragma OPENCL FP_CONTRACT OFF

// The first of the three sample positions of one axis: the window is shifted
// inward at the borders (as on the CPU). own receives which of the three is
// the pixel itself.
int FirstSample(int c, int size, int step, int* own) {
  if (c < step) {
    *own = 0;
    return c;
  }
  if (c >= size - step) {
    *own = 2;
    return c - 2 * step;
  }
  *own = 1;
  return c - step;
}

// Clamped into an axis shorter than three steps, as on the CPU.
int Inside(int position, int size) { return min(max(position, 0), size - 1); }

// Adds sample k unless it is the pixel itself.
#define ACCUMULATE(k, value)                                  \
  if (own != (k)) {                                           \
    const float weight = 1.0f - fabs((value) - centre);       \
    numerator = numerator + weight * (value);                 \
    denominator = denominator + weight;                       \
  }

__kernel void medium_kernel(__global const float* source, __global float* destination, int step,
                            int width, int height) {
  if (get_global_id(0) >= (size_t)width || get_global_id(1) >= (size_t)height) return;
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  int ownColumn;
  int ownRow;
  const int firstColumn = FirstSample(x, width, step, &ownColumn);
  const int firstRow = FirstSample(y, height, step, &ownRow);
  const int own = 3 * ownRow + ownColumn;
  const int c0 = Inside(firstColumn, width);
  const int c1 = Inside(firstColumn + step, width);
  const int c2 = Inside(firstColumn + 2 * step, width);
  __global const float* row0 = source + (size_t)Inside(firstRow, height) * width;
  __global const float* row1 = source + (size_t)Inside(firstRow + step, height) * width;
  __global const float* row2 = source + (size_t)Inside(firstRow + 2 * step, height) * width;
  // The pixel's own sample always lies at its own position.
  const float centre = source[(size_t)y * width + x];
  float numerator = centre;
  float denominator = 1.0f;
  ACCUMULATE(0, row0[c0]);
  ACCUMULATE(1, row0[c1]);
  ACCUMULATE(2, row0[c2]);
  ACCUMULATE(3, row1[c0]);
  ACCUMULATE(4, row1[c1]);
  ACCUMULATE(5, row1[c2]);
  ACCUMULATE(6, row2[c0]);
  ACCUMULATE(7, row2[c1]);
  ACCUMULATE(8, row2[c2]);
  destination[(size_t)y * width + x] = numerator / denominator;
}
