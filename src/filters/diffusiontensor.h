// The diffusion tensor of one pixel, made from its structure tensor
// [[p, q], [q, r]] (the colour gradients' xx, xy and yy, summed over R, G, B).
//
// With l1 >= l2 the eigenvalues and u the unit eigenvector of l2 (along the
// edge), the diffusion tensor is wAlong u u' + wAcross v v' (v perpendicular
// to u), where t = l1 + l2 + 1, wAlong = t^-alongExponent and
// wAcross = t^-acrossExponent: strong diffusion along edges, weak across.
//
// The discriminant of the eigenvalues is never negative in exact arithmetic,
// but rounding can make it so where the tensor is nearly isotropic; it is
// clamped to 0 here, since one NaN would make the step size NaN and collapse
// the whole image onto the lower bound.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// The per-pixel pieces are forced inline so that the row loops that call them
// vectorise.
#if defined(__GNUC__)
#define QUENLOR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define QUENLOR_ALWAYS_INLINE
#endif

struct DiffusionTensor {
  float a;  // xx
  float b;  // xy
  float c;  // yy
};

// The plain form: eigenvector angle by atan2, its vector by sin and cos, the
// weights by pow, all in double precision and kept in single precision.
inline DiffusionTensor DiffusionTensorReference(float p, float q, float r, float alongExponent,
                                                float acrossExponent) {
  const double e = double(p) + double(r);
  const double f = e * e - 4 * (double(p) * double(r) - double(q) * double(q));
  const double s = std::sqrt(f > 0.0 ? f : 0.0);
  const double l1 = (e + s) / 2;
  const double l2 = (e - s) / 2;
  const double theta = std::atan2(l1 - double(p), double(q));
  const float ux = static_cast<float>(-std::sin(theta));
  const float uy = static_cast<float>(std::cos(theta));
  const float t = (static_cast<float>(l1) + static_cast<float>(l2)) + 1.0f;
  const float wAlong = static_cast<float>(std::pow(double(t), -double(alongExponent)));
  const float wAcross = static_cast<float>(std::pow(double(t), -double(acrossExponent)));
  return {wAlong * ux * ux + wAcross * uy * uy, (wAlong - wAcross) * ux * uy,
          wAlong * uy * uy + wAcross * ux * ux};
}

namespace diffusiontensor_detail {

inline double BitsToDouble(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline std::uint64_t DoubleToBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// log2 of a positive normal x to about 1e-15 relative, without branches or
// calls so that a loop over pixels vectorises: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s), s = (m - 1)/(m + 1).
QUENLOR_ALWAYS_INLINE inline double Log2(double x) {
  const std::uint64_t bits = DoubleToBits(x);
  const std::uint64_t mantissa = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
  // Mantissas above sqrt(2) are halved into range and the exponent raised,
  // in integers: the vectoriser will not run a floating-point operation that
  // sits under a condition.
  const std::uint64_t high = BitsToDouble(mantissa) > 1.4142135623730951 ? 1 : 0;
  const double m = BitsToDouble(mantissa - (high << 52));
  // 2^52 + the biased exponent, minus 2^52 and the bias: e as a double.
  const double exponent = BitsToDouble(0x4330000000000000ULL | (((bits >> 52) & 0x7ff) + high)) -
                          4503599627370496.0 - 1023.0;
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double series = 1.0 / 21;
  series = series * s2 + 1.0 / 19;
  series = series * s2 + 1.0 / 17;
  series = series * s2 + 1.0 / 15;
  series = series * s2 + 1.0 / 13;
  series = series * s2 + 1.0 / 11;
  series = series * s2 + 1.0 / 9;
  series = series * s2 + 1.0 / 7;
  series = series * s2 + 1.0 / 5;
  series = series * s2 + 1.0 / 3;
  series = series * s2 + 1.0;
  return exponent + 2.0 * s * series * 1.4426950408889634;
}

// 2^y for |y| < 1000 to about 1e-15 relative: y = n + f with n the nearest
// integer (found by the 1.5 * 2^52 rounding trick, which also leaves n in the
// low bits) and 2^f by its Taylor series.
QUENLOR_ALWAYS_INLINE inline double Exp2(double y) {
  const double shifted = y + 6755399441055744.0;
  const double n = shifted - 6755399441055744.0;
  const double f = (y - n) * 0.6931471805599453;
  double series = 1.0 / 479001600;
  series = series * f + 1.0 / 39916800;
  series = series * f + 1.0 / 3628800;
  series = series * f + 1.0 / 362880;
  series = series * f + 1.0 / 40320;
  series = series * f + 1.0 / 5040;
  series = series * f + 1.0 / 720;
  series = series * f + 1.0 / 120;
  series = series * f + 1.0 / 24;
  series = series * f + 1.0 / 6;
  series = series * f + 0.5;
  series = series * f + 1.0;
  series = series * f + 1.0;
  const std::uint64_t scale = (DoubleToBits(shifted) + 1023) << 52;
  return series * BitsToDouble(scale);
}

}  // namespace diffusiontensor_detail

// The discriminant (l1 - l2)^2 of the eigenvalues, clamped at 0 (NaN too).
QUENLOR_ALWAYS_INLINE inline double EigenDiscriminant(float p, float q, float r) {
  const double e = double(p) + double(r);
  const double f = e * e - 4 * (double(p) * double(r) - double(q) * double(q));
  return f > 0.0 ? f : 0.0;
}

// The same tensor without trigonometry and without calls, so that a loop over
// pixels vectorises; root is the square root of EigenDiscriminant(p, q, r),
// taken apart because std::sqrt keeps a loop scalar. The eigenvector of l1 is
// (q, l1 - p) normalised, so u = (p - l1, q) / n, and only the products
// ux ux, uy uy and ux uy are needed: ratios of squares with
// n^2 = (l1 - p)^2 + q^2. A zero vector (isotropic tensor) takes u = (0, 1),
// as atan2(0, 0) = 0 does. The weights t^-exponent come from a log2 and exp2
// accurate to about 1e-15, far below the single precision they are kept in.
QUENLOR_ALWAYS_INLINE inline DiffusionTensor DiffusionTensorFromRoot(float p, float q, float r,
                                                                     double root,
                                                                     float alongExponent,
                                                                     float acrossExponent) {
  using diffusiontensor_detail::Exp2;
  using diffusiontensor_detail::Log2;
  const double e = double(p) + double(r);
  const double l1 = (e + root) / 2;
  const double l2 = (e - root) / 2;
  const double d = l1 - double(p);
  const double dd = d * d;
  const double qq = double(q) * double(q);
  const double n2 = dd + qq;
  // Without a direction d and q are 0: adding the smallest normal double to
  // n2 then gives ux ux = ux uy = 0 and uy uy = 1, u = (0, 1). Otherwise the
  // addition changes nothing: d and q come from single-precision values, so
  // a nonzero n2 exceeds 1e-200 and DBL_MIN is far below half its last bit.
  // uy uy is taken as 1 - ux ux, which differs from qq / n2 by far less than
  // the single precision it is kept in. Both keep the loop free of the
  // conditions that the vectoriser refuses.
  const double inverse = 1.0 / (n2 + DBL_MIN);
  const double alongX = dd * inverse;
  const float uxux = static_cast<float>(alongX);
  const float uyuy = static_cast<float>(1.0 - alongX);
  const float uxuy = static_cast<float>(-d * double(q) * inverse);
  const float t = (static_cast<float>(l1) + static_cast<float>(l2)) + 1.0f;
  const double logT = Log2(double(t));
  const float wAlong = static_cast<float>(Exp2(-double(alongExponent) * logT));
  const float wAcross = static_cast<float>(Exp2(-double(acrossExponent) * logT));
  return {wAlong * uxux + wAcross * uyuy, (wAlong - wAcross) * uxuy,
          wAlong * uyuy + wAcross * uxux};
}

inline DiffusionTensor DiffusionTensorFast(float p, float q, float r, float alongExponent,
                                           float acrossExponent) {
  return DiffusionTensorFromRoot(p, q, r, std::sqrt(EigenDiscriminant(p, q, r)), alongExponent,
                                 acrossExponent);
}
