// Median of the nine step-spaced samples around each pixel. The launch may
// reach beyond the plane (to a multiple of the work-group size): the items
// outside it do nothing.
#pragma OPENCL FP_CONTRACT OFF

// The first of the three sample positions of one axis: the window is shifted
// inward at the borders (as on the CPU).
int FirstSample(int c, int size, int step) {
  if (c < step) return c;
  if (c >= size - step) return c - 2 * step;
  return c - step;
}

// Clamped into an axis shorter than three steps, as on the CPU.
int Inside(int position, int size) { return min(max(position, 0), size - 1); }

// Orders a pair: the smaller value into a, the larger into b. Selects, not
// branches, so that the work-items of a group can run in vector lanes.
#define SORT_PAIR(a, b)                         \
  {                                             \
    const float low = (a) < (b) ? (a) : (b);    \
    const float high = (a) < (b) ? (b) : (a);   \
    a = low;                                    \
    b = high;                                   \
  }

__kernel void median_smooth_kernel(__global const float* source, __global float* destination,
                                   int step, int width, int height) {
  if (get_global_id(0) >= (size_t)width || get_global_id(1) >= (size_t)height) return;
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  const int firstColumn = FirstSample(x, width, step);
  const int firstRow = FirstSample(y, height, step);
  const int c0 = Inside(firstColumn, width);
  const int c1 = Inside(firstColumn + step, width);
  const int c2 = Inside(firstColumn + 2 * step, width);
  __global const float* row0 = source + (size_t)Inside(firstRow, height) * width;
  __global const float* row1 = source + (size_t)Inside(firstRow + step, height) * width;
  __global const float* row2 = source + (size_t)Inside(firstRow + 2 * step, height) * width;
  float p0 = row0[c0], p1 = row0[c1], p2 = row0[c2];
  float p3 = row1[c0], p4 = row1[c1], p5 = row1[c2];
  float p6 = row2[c0], p7 = row2[c1], p8 = row2[c2];
  // A 19-exchange network that leaves the median of nine in p4; it only
  // compares and moves values, so it picks exactly the CPU's median.
  SORT_PAIR(p1, p2); SORT_PAIR(p4, p5); SORT_PAIR(p7, p8);
  SORT_PAIR(p0, p1); SORT_PAIR(p3, p4); SORT_PAIR(p6, p7);
  SORT_PAIR(p1, p2); SORT_PAIR(p4, p5); SORT_PAIR(p7, p8);
  SORT_PAIR(p0, p3); SORT_PAIR(p5, p8); SORT_PAIR(p4, p7);
  SORT_PAIR(p3, p6); SORT_PAIR(p1, p4); SORT_PAIR(p2, p5);
  SORT_PAIR(p4, p7); SORT_PAIR(p4, p2); SORT_PAIR(p6, p4);
  SORT_PAIR(p4, p2);
  destination[(size_t)y * width + x] = p4;
}
