// The per-row and per-strip loops of the fast diffusion step. Each is built
// for AVX2 and the baseline, and each keeps the reference engine's
// operations and their order (except the diffusion tensor, see
// diffusiontensor.h), so that the fast engine matches it.
//
// A 3x3 neighbourhood repeats the border sample: up, mid and down are the
// rows above, at and below (the caller repeats the border row), and the
// kernels repeat the border column.
#pragma once

namespace iterativekernels {

// The rotation-invariant derivatives along x and y of one row, bit for bit
// CImg's get_gradient("xy", 3).
void GradientRow(const float* up, const float* mid, const float* down, float* outX, float* outY,
                 long width);

// xx += gx gx, xy += gx gy, yy += gy gy over count samples; with first the
// sums start at 0 (as on a structure tensor set to zero).
void AddProducts(const float* gx, const float* gy, float* xx, float* xy, float* yy, long count,
                 bool first);

// Turns count structure tensors (a = xx, b = xy, c = yy) into diffusion
// tensors in place. roots is scratch for count doubles.
void DiffusionTensors(float* a, float* b, float* c, double* roots, long count, float alongExponent,
                      float acrossExponent);

// The velocity a ixx + 2 b ixy + c iyy of one channel at columns x0 ..
// x0 + count - 1 of a row width samples long; a, b, c and out are indexed
// from x0 (element l belongs to column x0 + l). [low, high] is widened to
// the values written.
void VelocitySpan(const float* up, const float* mid, const float* down, long x0, long count,
                  long width, const float* a, const float* b, const float* c, float* out,
                  float& low, float& high);

// image += velocity * step, then clamped into [lower, upper]; NaN becomes
// lower.
void MoveAndClamp(float* image, const float* velocity, long count, float step, float lower,
                  float upper);

}  // namespace iterativekernels
