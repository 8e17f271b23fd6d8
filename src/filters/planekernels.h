// Row kernels of the fast multi-scale engine.
//
// Each kernel works on a span of n pixels of one row, in vectors. Each is
// built for two instruction sets (AVX2 and the SSE2 baseline) and the best
// one that the processor supports is used. Every lane performs
// exactly the single-precision operations of the reference engine in the
// same order, so the results are the same bit for bit on every instruction
// set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace planekernels {

enum class InstructionSet { Baseline, Avx2 };

// Switches every kernel to the given instruction set, process-wide; false
// (and nothing changes) when the processor lacks it. For tests that check
// each set against the reference; not to be called while a filter runs.
bool UseInstructionSet(InstructionSet set);
// Back to the best set that the processor supports (the initial choice).
void UseBestInstructionSet();

// The nine samples of each pixel: sample k of pixel i is taps[k][i].
using Taps = const float* const*;

// out[i] = exact median of the nine samples.
void MedianSpan(Taps taps, float* out, std::size_t n);

// out[i] = (c + sum w_k v_k) / (1 + sum w_k), w_k = 1 - |v_k - c|, with c
// the pixel's own sample and v_1..v_8 the others in row-major order.
void WeightedMeanSpan(const float* own, Taps others, float* out, std::size_t n);

// The noise statistics of one row of n pixels: per brightness band the sum
// of the squared details (source - smooth) that count as noise (the smooth
// value lies in a band and the detail strictly inside (-threshold,
// threshold)) and their number. The squares are added in double, column x
// into partial sum x mod 8, and the eight partials then in order: the
// reference engine's order.
void MeasureRowNoise(const float* source, const float* smooth, float threshold, std::size_t n,
                     double sums[4], std::uint32_t counts[4]);

// How the details of a level are shrunk: per brightness band (3 also for
// pixels in no band) the threshold t and the shift (1 - r) * t, and r.
struct Shrink {
  float t[4];
  float shift[4];
  float r;
};

// The first level, whose source is the accumulating plane itself:
// detailSource[i] = shrunk (detailSource[i] - smooth[i]).
void ShrinkInPlaceSpan(float* detailSource, const float* smooth, const Shrink& shrink,
                       std::size_t n);

// The levels after it: accumulate[i] += shrunk (source[i] - smooth[i]).
void ShrinkSpan(const float* source, const float* smooth, float* accumulate, const Shrink& shrink,
                std::size_t n);

// The last level: accumulate[i] = 255 * ((accumulate[i] + v) + smooth[i]):
// the shrunk detail and then the last smooth plane are added, and the sum
// goes back to the 0..255 scale.
void ShrinkAndFinishSpan(const float* source, const float* smooth, float* accumulate,
                         const Shrink& shrink, std::size_t n);

// RgbToYCrCb of one row of n pixels, each value then multiplied by 1/255
// (the engine's scale): the same bits as the two steps done apart.
void RgbRowToUnitYCrCb(const std::uint8_t* rgb, float* y, float* cr, float* cb, std::size_t n);

// YCrCbToRgb of one row of n pixels.
void YCrCbRowToRgb(std::uint8_t* rgb, const float* y, const float* cr, const float* cb,
                   std::size_t n);

}  // namespace planekernels
