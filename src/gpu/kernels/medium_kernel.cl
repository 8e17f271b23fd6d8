// Edge-weighted mean of the nine step-spaced samples around each pixel:
// samples close in value to the pixel weigh most. Same sample order and
// summation order as the CPU engine.
#pragma OPENCL FP_CONTRACT OFF

// Three sample positions of one axis, shifted inward at the borders and, on
// an axis shorter than three steps, clamped into it (as on the CPU). Returns
// which of the three is c itself.
int SampleAxis(int c, int size, int step, int* positions) {
  int first;
  int own;
  if (c < step) {
    first = c;
    own = 0;
  } else if (c >= size - step) {
    first = c - 2 * step;
    own = 2;
  } else {
    first = c - step;
    own = 1;
  }
  for (int k = 0; k < 3; ++k) positions[k] = min(max(first + k * step, 0), size - 1);
  return own;
}

__kernel void medium_kernel(__global const float* source, __global float* destination, int step) {
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  const int width = (int)get_global_size(0);
  const int height = (int)get_global_size(1);
  int columns[3];
  int rows[3];
  const int ownColumn = SampleAxis(x, width, step, columns);
  const int ownRow = SampleAxis(y, height, step, rows);
  float samples[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) samples[3 * r + c] = source[(size_t)rows[r] * width + columns[c]];
  }
  const int own = 3 * ownRow + ownColumn;
  const float centre = samples[own];
  float numerator = centre;
  float denominator = 1.0f;
  for (int k = 0; k < 9; ++k) {
    if (k == own) continue;
    const float weight = 1.0f - fabs(samples[k] - centre);
    numerator = numerator + weight * samples[k];
    denominator = denominator + weight;
  }
  destination[(size_t)y * width + x] = numerator / denominator;
}
