#include "filters/planekernels.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>

// The kernels are written once, as templates over a vector type of the
// compiler's generic vectors, and built twice: with 4 lanes for the SSE2
// baseline and 8 for AVX2. Every vector operation is the lane-wise IEEE
// single-precision operation, and the tail of each span runs the same
// template on plain floats, so both give the bits of the scalar reference
// engine. There is no AVX-512 build: the engine is bound by memory
// bandwidth with AVX2 already, and no machine that runs the tests has
// AVX-512, so such kernels could never be checked against the reference.
//
// The formulations are chosen so that every comparison stays a vector
// comparison; for example -t <= d <= t is written |d| <= t, which is the same
// test for every d and t. The noise measurement works on 4 lanes (SSE2) or 8
// (AVX2) and keeps its eight partial sums per band in double vectors of the
// width that the instruction set handles in registers.

// The 32-byte vectors pass between inlined helpers only, never across a call
// boundary, so the note that their calling convention depends on AVX does
// not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#define QUENLOR_INLINE inline __attribute__((always_inline))

namespace planekernels {
namespace {

typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Ints4 __attribute__((vector_size(16)));
typedef std::uint32_t Unsigned4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));
typedef std::uint32_t Unsigned8 __attribute__((vector_size(32)));
typedef float Floats2 __attribute__((vector_size(8)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));

// The band code of pixels in no band.
constexpr std::int32_t kNoBandCode = 4;

// The integer type of a comparison's result: 0 or 1 for a single value, a
// lane mask of 0 or -1 for vectors. Comparisons are stored in it before they
// are combined.
template <typename F>
struct Traits {
  using Int = std::int32_t;
  static constexpr std::size_t kLanes = 1;
};
template <>
struct Traits<Floats4> {
  using Int = Ints4;
  using Unsigned = Unsigned4;
  static constexpr std::size_t kLanes = 4;
};
template <>
struct Traits<Floats8> {
  using Int = Ints8;
  using Unsigned = Unsigned8;
  static constexpr std::size_t kLanes = 8;
};
template <typename F>
using Mask = typename Traits<F>::Int;

template <typename F>
QUENLOR_INLINE F Load(const float* p) {
  F v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename F>
QUENLOR_INLINE void Store(float* p, F v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename I>
QUENLOR_INLINE void StoreInts(std::int32_t* p, I v) {
  std::memcpy(p, &v, sizeof v);
}

template <typename F>
QUENLOR_INLINE F Broadcast(float x) {
  F v;
  for (std::size_t lane = 0; lane < Traits<F>::kLanes; ++lane) v[lane] = x;
  return v;
}
template <>
QUENLOR_INLINE float Broadcast<float>(float x) {
  return x;
}
template <typename I, typename V>
QUENLOR_INLINE I BroadcastInt(V x) {
  I v;
  for (std::size_t lane = 0; lane < sizeof(I) / sizeof(x); ++lane) v[lane] = x;
  return v;
}

template <typename F>
QUENLOR_INLINE F Abs(F x) {
  Mask<F> bits;
  std::memcpy(&bits, &x, sizeof x);
  bits &= 0x7fffffff;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
template <>
QUENLOR_INLINE float Abs<float>(float x) {
  return std::fabs(x);
}

// value where the mask is set, else +0.
template <typename F>
QUENLOR_INLINE F KeepWhere(Mask<F> mask, F value) {
  Mask<F> bits;
  std::memcpy(&bits, &value, sizeof value);
  bits &= mask;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <typename F>
QUENLOR_INLINE F Min(F a, F b) {
  const Mask<F> smaller = b < a;
  return smaller ? b : a;
}
template <typename F>
QUENLOR_INLINE F Max(F a, F b) {
  const Mask<F> larger = a < b;
  return larger ? b : a;
}

// Sorts three values: a <= b <= c.
template <typename F>
QUENLOR_INLINE void Sort3(F& a, F& b, F& c) {
  const F lo = Min(a, b), hi = Max(a, b);
  const F mid = Min(hi, c);
  c = Max(hi, c);
  a = Min(lo, mid);
  b = Max(lo, mid);
}

template <typename F>
QUENLOR_INLINE F Median3(F a, F b, F c) {
  return Max(Min(a, b), Min(Max(a, b), c));
}

// The exact median of nine: the median of the largest of the three triples'
// minima, the median of their medians and the smallest of their maxima.
template <typename F>
QUENLOR_INLINE F Median9(F a0, F a1, F a2, F b0, F b1, F b2, F c0, F c1, F c2) {
  Sort3(a0, a1, a2);
  Sort3(b0, b1, b2);
  Sort3(c0, c1, c2);
  const F lows = Max(Max(a0, b0), c0);
  const F mids = Median3(a1, b1, c1);
  const F highs = Min(Min(a2, b2), c2);
  return Median3(lows, mids, highs);
}

// One sample of the edge-weighted mean: weight 1 - |v - c|.
template <typename F>
QUENLOR_INLINE void AddWeighted(F& numerator, F& denominator, F v, F c) {
  const F weight = Broadcast<F>(1.0f) - Abs(v - c);
  numerator = numerator + weight * v;
  denominator = denominator + weight;
}

// (c + sum w_k v_k) / (1 + sum w_k), the samples added in the order given.
template <typename F>
QUENLOR_INLINE F WeightedMean(F c, F v0, F v1, F v2, F v3, F v4, F v5, F v6, F v7) {
  F numerator = c;
  F denominator = Broadcast<F>(1.0f);
  AddWeighted(numerator, denominator, v0, c);
  AddWeighted(numerator, denominator, v1, c);
  AddWeighted(numerator, denominator, v2, c);
  AddWeighted(numerator, denominator, v3, c);
  AddWeighted(numerator, denominator, v4, c);
  AddWeighted(numerator, denominator, v5, c);
  AddWeighted(numerator, denominator, v6, c);
  AddWeighted(numerator, denominator, v7, c);
  return numerator / denominator;
}

// Selects by the brightness band of a smooth value: above 0.75, 0.5, 0.25,
// and the rest (the darkest band and the pixels in no band).
template <typename F, typename V>
QUENLOR_INLINE V ByBand(F smooth, V band0, V band1, V band2, V band3) {
  const Mask<F> above25 = smooth > Broadcast<F>(0.25f);
  const Mask<F> above50 = smooth > Broadcast<F>(0.5f);
  const Mask<F> above75 = smooth > Broadcast<F>(0.75f);
  const V low = above25 ? band2 : band3;
  const V mid = above50 ? band1 : low;
  return above75 ? band0 : mid;
}

template <typename F>
QUENLOR_INLINE F ShrunkDetail(F source, F smooth, const Shrink& shrink) {
  const F d = source - smooth;
  const F t = ByBand(smooth, Broadcast<F>(shrink.t[0]), Broadcast<F>(shrink.t[1]),
                     Broadcast<F>(shrink.t[2]), Broadcast<F>(shrink.t[3]));
  const F shift = ByBand(smooth, Broadcast<F>(shrink.shift[0]), Broadcast<F>(shrink.shift[1]),
                         Broadcast<F>(shrink.shift[2]), Broadcast<F>(shrink.shift[3]));
  const F inside = d * Broadcast<F>(shrink.r);
  const F above = d - shift;
  const F below = d + shift;
  const Mask<F> greater = d > t;
  const Mask<F> within = Abs(d) <= t;  // -t <= d <= t
  const F outside = greater ? above : below;
  return within ? inside : outside;
}

// The band of one pixel (kNoBandCode when its smooth value is 0 or below)
// and whether its detail counts as noise: strictly inside (-threshold,
// threshold) and in a band.
QUENLOR_INLINE bool CountsAsNoise(float smooth, float d, float threshold, std::int32_t& band) {
  band = smooth > 0.0f ? ByBand(smooth, 0, 1, 2, 3) : kNoBandCode;
  return band != kNoBandCode && std::fabs(d) < threshold;
}

template <typename F>
QUENLOR_INLINE void MedianSpanOf(Taps taps, float* out, std::size_t n) {
  const float *t0 = taps[0], *t1 = taps[1], *t2 = taps[2];
  const float *t3 = taps[3], *t4 = taps[4], *t5 = taps[5];
  const float *t6 = taps[6], *t7 = taps[7], *t8 = taps[8];
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    Store(out + i, Median9(Load<F>(t0 + i), Load<F>(t1 + i), Load<F>(t2 + i), Load<F>(t3 + i),
                           Load<F>(t4 + i), Load<F>(t5 + i), Load<F>(t6 + i), Load<F>(t7 + i),
                           Load<F>(t8 + i)));
  }
  for (; i < n; ++i) out[i] = Median9(t0[i], t1[i], t2[i], t3[i], t4[i], t5[i], t6[i], t7[i], t8[i]);
}

template <typename F>
QUENLOR_INLINE void WeightedMeanSpanOf(const float* own, Taps others, float* out,
                                       std::size_t n) {
  const float *v0 = others[0], *v1 = others[1], *v2 = others[2], *v3 = others[3];
  const float *v4 = others[4], *v5 = others[5], *v6 = others[6], *v7 = others[7];
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    Store(out + i, WeightedMean(Load<F>(own + i), Load<F>(v0 + i), Load<F>(v1 + i),
                                Load<F>(v2 + i), Load<F>(v3 + i), Load<F>(v4 + i),
                                Load<F>(v5 + i), Load<F>(v6 + i), Load<F>(v7 + i)));
  }
  for (; i < n; ++i) {
    out[i] = WeightedMean(own[i], v0[i], v1[i], v2[i], v3[i], v4[i], v5[i], v6[i], v7[i]);
  }
}

// The noise sums of a row: column x adds its square to partial sum x mod 8
// of its band. The eight partials of a band are held in vectors of doubles
// of the width the instruction set handles natively (D: 2, 4 or 8 lanes).
template <typename D>
struct DoubleLanes;
template <>
struct DoubleLanes<Doubles2> {
  using Floats = Floats2;
  static constexpr int kLanes = 2;
};
template <>
struct DoubleLanes<Doubles4> {
  using Floats = Floats4;
  static constexpr int kLanes = 4;
};

template <typename D>
struct BandPartials {
  static constexpr int kVectors = 8 / DoubleLanes<D>::kLanes;
  D part[kVectors] = {};

  // Adds the squares of eight consecutive columns, the first of which is a
  // multiple of 8.
  QUENLOR_INLINE void Add(const float squares[8]) {
    using FloatsD = typename DoubleLanes<D>::Floats;
#pragma GCC unroll 4
    for (int k = 0; k < kVectors; ++k) {
      FloatsD piece;
      std::memcpy(&piece, squares + k * DoubleLanes<D>::kLanes, sizeof piece);
      part[k] += __builtin_convertvector(piece, D);
    }
  }
  QUENLOR_INLINE double Partial(int j) const {
    return part[j / DoubleLanes<D>::kLanes][j % DoubleLanes<D>::kLanes];
  }
  // Adds one square to partial j (a column's place within its eight).
  QUENLOR_INLINE void AddTo(int j, double square) {
    part[j / DoubleLanes<D>::kLanes][j % DoubleLanes<D>::kLanes] += square;
  }
  // The eight partials added in order.
  QUENLOR_INLINE double Sum() const {
    double sum = 0.0;
    for (int j = 0; j < 8; ++j) sum += Partial(j);
    return sum;
  }
};

// The counts of the four bands travel packed in the four bytes of one lane,
// so that few registers hold them; a lane gains at most one per vector, so
// they are unpacked before any byte can pass 255.
template <typename U>
QUENLOR_INLINE void UnpackCounts(U& packed, std::uint32_t counts[4]) {
  for (std::size_t lane = 0; lane < sizeof(U) / sizeof(std::uint32_t); ++lane) {
    const std::uint32_t bytes = packed[lane];
    for (int g = 0; g < 4; ++g) counts[g] += (bytes >> (8 * g)) & 0xffu;
  }
  packed = U{};
}

// F: the float vectors of the classification (4 or 8 lanes, so that eight
// columns are one or two vectors); D: the double vectors of the sums.
template <typename F, typename D>
QUENLOR_INLINE void MeasureRowNoiseOf(const float* source, const float* smooth, float threshold,
                                      std::size_t n, double sums[4], std::uint32_t counts[4]) {
  using I = Mask<F>;
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  static_assert(8 % kLanes == 0, "eight columns are a whole number of vectors");
  constexpr std::size_t kGroupsPerUnpack = 255 / (8 / kLanes);
  for (int g = 0; g < 4; ++g) counts[g] = 0;
  BandPartials<D> partials0, partials1, partials2, partials3;
  using U = typename Traits<F>::Unsigned;
  U packed = {};
  const F t = Broadcast<F>(threshold);
  std::size_t i = 0, groups = 0;
  for (; i + 8 <= n; i += 8) {
    alignas(64) float masked[4][8];
#pragma GCC unroll 2
    for (std::size_t at = 0; at < 8; at += kLanes) {
      const F s = Load<F>(smooth + i + at);
      const F d = Load<F>(source + i + at) - s;
      // The bands as ranges of the smooth value: above 0.75, 0.5..0.75,
      // 0.25..0.5 and 0..0.25; a detail counts strictly inside (-t, t).
      const I above75 = s > Broadcast<F>(0.75f);
      const I above50 = s > Broadcast<F>(0.5f);
      const I above25 = s > Broadcast<F>(0.25f);
      const I above0 = s > Broadcast<F>(0.0f);
      const I inside = Abs(d) < t;
      const F square = d * d;
      const I take[4] = {above75 & inside, above50 & ~above75 & inside,
                         above25 & ~above50 & inside, above0 & ~above25 & inside};
#pragma GCC unroll 4
      for (int g = 0; g < 4; ++g) {
        Store(masked[g] + at, KeepWhere(take[g], square));
        packed += __builtin_bit_cast(U, take[g]) & BroadcastInt<U>(1u << (8 * g));
      }
    }
    partials0.Add(masked[0]);
    partials1.Add(masked[1]);
    partials2.Add(masked[2]);
    partials3.Add(masked[3]);
    if (++groups == kGroupsPerUnpack) {
      UnpackCounts(packed, counts);
      groups = 0;
    }
  }
  UnpackCounts(packed, counts);
  BandPartials<D>* partials[4] = {&partials0, &partials1, &partials2, &partials3};
  for (; i < n; ++i) {
    const float s = smooth[i];
    const float d = source[i] - s;
    std::int32_t band;
    if (!CountsAsNoise(s, d, threshold, band)) continue;
    partials[band]->AddTo(static_cast<int>(i % 8), static_cast<double>(d * d));
    ++counts[band];
  }
  for (int g = 0; g < 4; ++g) sums[g] = partials[g]->Sum();
}

template <typename F>
QUENLOR_INLINE void ShrinkInPlaceSpanOf(float* detailSource, const float* smooth,
                                        const Shrink& shrink, std::size_t n) {
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    Store(detailSource + i,
          ShrunkDetail(Load<F>(detailSource + i), Load<F>(smooth + i), shrink));
  }
  for (; i < n; ++i) detailSource[i] = ShrunkDetail(detailSource[i], smooth[i], shrink);
}

template <typename F>
QUENLOR_INLINE void ShrinkSpanOf(const float* source, const float* smooth, float* accumulate,
                                 const Shrink& shrink, std::size_t n) {
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const F v = ShrunkDetail(Load<F>(source + i), Load<F>(smooth + i), shrink);
    Store(accumulate + i, Load<F>(accumulate + i) + v);
  }
  for (; i < n; ++i) accumulate[i] = accumulate[i] + ShrunkDetail(source[i], smooth[i], shrink);
}

template <typename F>
QUENLOR_INLINE void ShrinkAndFinishSpanOf(const float* source, const float* smooth,
                                          float* accumulate, const Shrink& shrink,
                                          std::size_t n) {
  constexpr std::size_t kLanes = Traits<F>::kLanes;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const F s = Load<F>(smooth + i);
    const F withDetail = Load<F>(accumulate + i) + ShrunkDetail(Load<F>(source + i), s, shrink);
    Store(accumulate + i, Broadcast<F>(255.0f) * (withDetail + s));
  }
  for (; i < n; ++i) {
    const float withDetail = accumulate[i] + ShrunkDetail(source[i], smooth[i], shrink);
    accumulate[i] = 255.0f * (withDetail + smooth[i]);
  }
}

// The colour conversions of one row, with the formulas of colorspace.cpp
// term for term; the Y, Cr and Cb values are then scaled to 0..1 as the
// engine's first step does. Plain loops: the compiler vectorises them,
// including the interleaved R, G, B bytes.
QUENLOR_INLINE void RgbRowToUnitYCrCbOf(const std::uint8_t* __restrict rgb, float* __restrict y,
                                        float* __restrict cr, float* __restrict cb,
                                        std::size_t n) {
  const float toUnit = 1.0f / 255.0f;
#pragma omp simd
  for (std::size_t i = 0; i < n; ++i) {
    const float r = rgb[3 * i];
    const float g = rgb[3 * i + 1];
    const float b = rgb[3 * i + 2];
    y[i] = ((0.299f * r + 0.587f * g) + 0.114f * b) * toUnit;
    cr[i] = (0.5f * r - 0.418688f * g - 0.081312f * b + 128.0f) * toUnit;
    cb[i] = (-0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f) * toUnit;
  }
}

// A float sample as a byte: 0 for values not above 0 (NaN included), 255
// from 255 on, else truncated toward zero.
QUENLOR_INLINE std::uint8_t ToByte(float value) {
  const float positive = value > 0.0f ? value : 0.0f;
  const float limited = positive >= 255.0f ? 255.0f : positive;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(limited));
}

QUENLOR_INLINE void YCrCbRowToRgbOf(std::uint8_t* __restrict rgb, const float* __restrict y,
                                    const float* __restrict cr, const float* __restrict cb,
                                    std::size_t n) {
#pragma omp simd
  for (std::size_t i = 0; i < n; ++i) {
    const float crOffset = cr[i] - 128.0f;
    const float cbOffset = cb[i] - 128.0f;
    const float r = y[i] + 1.402f * crOffset;
    const float g = y[i] - 0.34414f * cbOffset - 0.71414f * crOffset;
    const float b = y[i] + 1.772f * cbOffset;
    rgb[3 * i] = ToByte(r);
    rgb[3 * i + 1] = ToByte(g);
    rgb[3 * i + 2] = ToByte(b);
  }
}

// One set of kernels, built for one instruction set.
struct KernelSet {
  void (*median)(Taps, float*, std::size_t);
  void (*weightedMean)(const float*, Taps, float*, std::size_t);
  void (*noise)(const float*, const float*, float, std::size_t, double[4], std::uint32_t[4]);
  void (*shrinkInPlace)(float*, const float*, const Shrink&, std::size_t);
  void (*shrink)(const float*, const float*, float*, const Shrink&, std::size_t);
  void (*shrinkAndFinish)(const float*, const float*, float*, const Shrink&, std::size_t);
  void (*toYCrCb)(const std::uint8_t*, float*, float*, float*, std::size_t);
  void (*toRgb)(std::uint8_t*, const float*, const float*, const float*, std::size_t);
};

#define QUENLOR_KERNEL_SET(name, target, F)                                                    \
  target void name##Median(Taps taps, float* out, std::size_t n) {                             \
    MedianSpanOf<F>(taps, out, n);                                                             \
  }                                                                                            \
  target void name##WeightedMean(const float* own, Taps others, float* out, std::size_t n) {   \
    WeightedMeanSpanOf<F>(own, others, out, n);                                                \
  }                                                                                            \
  target void name##ShrinkInPlace(float* detailSource, const float* smooth,                    \
                                  const Shrink& shrink, std::size_t n) {                       \
    ShrinkInPlaceSpanOf<F>(detailSource, smooth, shrink, n);                                   \
  }                                                                                            \
  target void name##Shrink(const float* source, const float* smooth, float* accumulate,        \
                           const Shrink& shrink, std::size_t n) {                              \
    ShrinkSpanOf<F>(source, smooth, accumulate, shrink, n);                                    \
  }                                                                                            \
  target void name##ShrinkAndFinish(const float* source, const float* smooth, float* accumulate, \
                                    const Shrink& shrink, std::size_t n) {                     \
    ShrinkAndFinishSpanOf<F>(source, smooth, accumulate, shrink, n);                           \
  }                                                                                            \
  target void name##ToYCrCb(const std::uint8_t* rgb, float* y, float* cr, float* cb,           \
                            std::size_t n) {                                                   \
    RgbRowToUnitYCrCbOf(rgb, y, cr, cb, n);                                                    \
  }                                                                                            \
  target void name##ToRgb(std::uint8_t* rgb, const float* y, const float* cr, const float* cb, \
                          std::size_t n) {                                                     \
    YCrCbRowToRgbOf(rgb, y, cr, cb, n);                                                        \
  }

#define QUENLOR_NOISE_KERNEL(name, target, F, D)                                             \
  target void name##Noise(const float* source, const float* smooth, float threshold,           \
                          std::size_t n, double sums[4], std::uint32_t counts[4]) {            \
    MeasureRowNoiseOf<F, D>(source, smooth, threshold, n, sums, counts);                       \
  }

QUENLOR_KERNEL_SET(Baseline, , Floats4)
QUENLOR_NOISE_KERNEL(Baseline, , Floats4, Doubles2)
constexpr KernelSet kBaselineKernels = {
    BaselineMedian, BaselineWeightedMean,    BaselineNoise,   BaselineShrinkInPlace,
    BaselineShrink, BaselineShrinkAndFinish, BaselineToYCrCb, BaselineToRgb};
#if defined(__x86_64__)
QUENLOR_KERNEL_SET(Avx2, __attribute__((target("avx2"))), Floats8)
QUENLOR_NOISE_KERNEL(Avx2, __attribute__((target("avx2"))), Floats8, Doubles4)
constexpr KernelSet kAvx2Kernels = {Avx2Median, Avx2WeightedMean,    Avx2Noise,   Avx2ShrinkInPlace,
                                    Avx2Shrink, Avx2ShrinkAndFinish, Avx2ToYCrCb, Avx2ToRgb};
#endif

bool Supports(InstructionSet set) {
#if defined(__x86_64__)
  switch (set) {
    case InstructionSet::Avx2:
      return __builtin_cpu_supports("avx2");
    case InstructionSet::Baseline:
      return true;
  }
  return false;
#else
  return set == InstructionSet::Baseline;
#endif
}

const KernelSet* KernelsFor(InstructionSet set) {
  switch (set) {
#if defined(__x86_64__)
    case InstructionSet::Avx2:
      return &kAvx2Kernels;
#endif
    default:
      return &kBaselineKernels;
  }
}

InstructionSet BestInstructionSet() {
  return Supports(InstructionSet::Avx2) ? InstructionSet::Avx2 : InstructionSet::Baseline;
}

std::atomic<const KernelSet*>& ActiveKernels() {
  static std::atomic<const KernelSet*> active{KernelsFor(BestInstructionSet())};
  return active;
}

const KernelSet& Kernels() { return *ActiveKernels().load(std::memory_order_relaxed); }

}  // namespace

bool UseInstructionSet(InstructionSet set) {
  if (!Supports(set)) return false;
  ActiveKernels().store(KernelsFor(set), std::memory_order_relaxed);
  return true;
}

void UseBestInstructionSet() { UseInstructionSet(BestInstructionSet()); }

void MedianSpan(Taps taps, float* out, std::size_t n) { Kernels().median(taps, out, n); }

void WeightedMeanSpan(const float* own, Taps others, float* out, std::size_t n) {
  Kernels().weightedMean(own, others, out, n);
}

void MeasureRowNoise(const float* source, const float* smooth, float threshold, std::size_t n,
                     double sums[4], std::uint32_t counts[4]) {
  Kernels().noise(source, smooth, threshold, n, sums, counts);
}

void ShrinkInPlaceSpan(float* detailSource, const float* smooth, const Shrink& shrink,
                       std::size_t n) {
  Kernels().shrinkInPlace(detailSource, smooth, shrink, n);
}

void ShrinkSpan(const float* source, const float* smooth, float* accumulate, const Shrink& shrink,
                std::size_t n) {
  Kernels().shrink(source, smooth, accumulate, shrink, n);
}

void ShrinkAndFinishSpan(const float* source, const float* smooth, float* accumulate,
                         const Shrink& shrink, std::size_t n) {
  Kernels().shrinkAndFinish(source, smooth, accumulate, shrink, n);
}

void RgbRowToUnitYCrCb(const std::uint8_t* rgb, float* y, float* cr, float* cb, std::size_t n) {
  Kernels().toYCrCb(rgb, y, cr, cb, n);
}

void YCrCbRowToRgb(std::uint8_t* rgb, const float* y, const float* cr, const float* cb,
                   std::size_t n) {
  Kernels().toRgb(rgb, y, cr, cb, n);
}

}  // namespace planekernels
