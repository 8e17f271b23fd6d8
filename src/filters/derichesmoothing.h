// Building blocks of a recursive Gaussian smoothing (Deriche, order 0) of
// float planes, with the border sample continued beyond the edge.
//
// The arithmetic per line is CImg's deriche() of order 0 with Neumann
// boundaries, operation for operation (double precision state, float
// samples), so a smoothing built from these pieces is bit-identical to it.
// Lines are processed kLanes at a time, interleaved, so that the recursion
// vectorises across lines: rows are gathered into that layout and scattered
// back (transposed), columns are copied in and out.
#pragma once

#include <cstddef>

namespace deriche {

constexpr int kLanes = 16;

struct Coefficients {
  double a0, a1, a2, a3, b1, b2, coefp, coefn;
};

// The order-0 filter for a standard deviation of sigma pixels (0.1 or more).
Coefficients SmoothingCoefficients(float sigma);

// Filters kLanes interleaved lines of n samples in place: sample m of lane l
// is x[m * stride + l]. forward is scratch for n * kLanes doubles.
void FilterLanes(float* x, std::size_t stride, int n, const Coefficients& k, double* forward);

// lanes[x * kLanes + l] = rows[l][x] for the first count rows (count <=
// kLanes); the other lanes are set to 0. ScatterRows is the inverse.
void GatherRows(const float* const* rows, int count, std::size_t width, float* lanes);
void ScatterRows(const float* lanes, std::size_t width, float* const* rows, int count);

// lanes[y * kLanes + l] = plane[y * width + x0 + l] for l < count (count <=
// kLanes) and every row y; the other lanes are set to 0. ScatterColumns is
// the inverse.
void GatherColumns(const float* plane, std::size_t width, std::size_t height, std::size_t x0,
                   int count, float* lanes);
void ScatterColumns(const float* lanes, std::size_t width, std::size_t height, std::size_t x0,
                    int count, float* plane);

}  // namespace deriche
