// Median of the nine step-spaced samples around each pixel. The plane's size
// is the launch's global size.
#pragma OPENCL FP_CONTRACT OFF

// Three sample positions of one axis, shifted inward at the borders and, on
// an axis shorter than three steps, clamped into it (as on the CPU).
void SampleAxis(int c, int size, int step, int* positions) {
  int first;
  if (c < step) {
    first = c;
  } else if (c >= size - step) {
    first = c - 2 * step;
  } else {
    first = c - step;
  }
  for (int k = 0; k < 3; ++k) positions[k] = min(max(first + k * step, 0), size - 1);
}

#define SORT_PAIR(a, b)   \
  {                       \
    if ((a) > (b)) {      \
      const float t = a;  \
      a = b;              \
      b = t;              \
    }                     \
  }

__kernel void median_smooth_kernel(__global const float* source, __global float* destination,
                                   int step) {
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  const int width = (int)get_global_size(0);
  const int height = (int)get_global_size(1);
  int columns[3];
  int rows[3];
  SampleAxis(x, width, step, columns);
  SampleAxis(y, height, step, rows);
  float p[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) p[3 * r + c] = source[(size_t)rows[r] * width + columns[c]];
  }
  // A 19-exchange network that leaves the median of nine in p[4]; it only
  // compares and moves values, so it picks exactly the CPU's median.
  SORT_PAIR(p[1], p[2]); SORT_PAIR(p[4], p[5]); SORT_PAIR(p[7], p[8]);
  SORT_PAIR(p[0], p[1]); SORT_PAIR(p[3], p[4]); SORT_PAIR(p[6], p[7]);
  SORT_PAIR(p[1], p[2]); SORT_PAIR(p[4], p[5]); SORT_PAIR(p[7], p[8]);
  SORT_PAIR(p[0], p[3]); SORT_PAIR(p[5], p[8]); SORT_PAIR(p[4], p[7]);
  SORT_PAIR(p[3], p[6]); SORT_PAIR(p[1], p[4]); SORT_PAIR(p[2], p[5]);
  SORT_PAIR(p[4], p[7]); SORT_PAIR(p[4], p[2]); SORT_PAIR(p[6], p[4]);
  SORT_PAIR(p[4], p[2]);
  destination[(size_t)y * width + x] = p[4];
}
