#include "filters/diffusiontensor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace {

constexpr float kAlong = 0.5f;
constexpr float kAcross = 0.9f;

using TensorFunction = DiffusionTensor (*)(float, float, float, float, float);

struct Form {
  const char* name;
  TensorFunction function;
};
const Form kForms[] = {{"reference", &DiffusionTensorReference}, {"fast", &DiffusionTensorFast}};

double WeightAlong(double t) { return std::pow(t, -double(kAlong)); }
double WeightAcross(double t) { return std::pow(t, -double(kAcross)); }

// Structure tensors whose eigen-decomposition is known by hand.
struct KnownCase {
  const char* what;
  float p, q, r;
  double a, b, c;
};

TEST(DiffusionTensor, KnownStructuresGiveTheirTensors) {
  const double r2 = 0.5;  // (1/sqrt 2)^2
  const KnownCase cases[] = {
      // A vertical edge (gradient along x): diffuse along y.
      {"gradient along x", 3, 0, 0, WeightAcross(4), 0, WeightAlong(4)},
      // A horizontal edge: diffuse along x.
      {"gradient along y", 0, 0, 3, WeightAlong(4), 0, WeightAcross(4)},
      // Gradient along the diagonal (1, 1): l1 = 2, l2 = 0, u = (-1, 1)/sqrt 2.
      {"gradient along (1,1)", 1, 1, 1, r2 * (WeightAlong(3) + WeightAcross(3)),
       -r2 * (WeightAlong(3) - WeightAcross(3)), r2 * (WeightAlong(3) + WeightAcross(3))},
      {"gradient along (1,-1)", 1, -1, 1, r2 * (WeightAlong(3) + WeightAcross(3)),
       r2 * (WeightAlong(3) - WeightAcross(3)), r2 * (WeightAlong(3) + WeightAcross(3))},
      // No structure: t = 1, both weights 1.
      {"flat", 0, 0, 0, 1, 0, 1},
      // Isotropic: the direction is taken as u = (0, 1).
      {"isotropic", 5, 0, 5, WeightAcross(11), 0, WeightAlong(11)},
  };
  for (const Form& form : kForms) {
    for (const KnownCase& k : cases) {
      const DiffusionTensor d = form.function(k.p, k.q, k.r, kAlong, kAcross);
      EXPECT_NEAR(d.a, k.a, 1e-6) << form.name << ": " << k.what;
      EXPECT_NEAR(d.b, k.b, 1e-6) << form.name << ": " << k.what;
      EXPECT_NEAR(d.c, k.c, 1e-6) << form.name << ": " << k.what;
    }
  }
}

// Whatever the direction, the tensor's trace is wAlong + wAcross and its
// determinant wAlong * wAcross, with t = p + r + 1.
void ExpectInvariants(const Form& form, float p, float q, float r) {
  const DiffusionTensor d = form.function(p, q, r, kAlong, kAcross);
  ASSERT_TRUE(std::isfinite(d.a) && std::isfinite(d.b) && std::isfinite(d.c))
      << form.name << " p=" << p << " q=" << q << " r=" << r;
  const double t = double(p) + double(r) + 1;
  EXPECT_NEAR(double(d.a) + d.c, WeightAlong(t) + WeightAcross(t), 1e-5)
      << form.name << " p=" << p << " q=" << q << " r=" << r;
  EXPECT_NEAR(double(d.a) * d.c - double(d.b) * d.b, WeightAlong(t) * WeightAcross(t), 1e-5)
      << form.name << " p=" << p << " q=" << q << " r=" << r;
}

// Nearly isotropic tensors are where rounding bites: p and r a few ulps
// apart, q tiny or 0, magnitudes from tiny to huge. The discriminant is
// clamped at 0 and the eigenvector falls back to (0, 1), so no NaN appears.
TEST(DiffusionTensor, NearlyIsotropicStructuresStayFinite) {
  for (const Form& form : kForms) {
    for (float magnitude : {1e-30f, 1e-6f, 1.0f, 1000.0f, 1e7f, 1e15f}) {
      const float next = std::nextafter(magnitude, FLT_MAX);
      for (float q : {0.0f, -0.0f, FLT_TRUE_MIN, 1e-20f * magnitude, -1e-7f * magnitude}) {
        ExpectInvariants(form, magnitude, q, magnitude);
        ExpectInvariants(form, magnitude, q, next);
        ExpectInvariants(form, next, q, magnitude);
      }
    }
  }
}

// The fast form replaces atan2, sin, cos and pow; over the range of real
// structure tensors it stays within a few float rounding steps of the plain
// form, and both keep the invariants.
TEST(DiffusionTensor, FastFormAgreesWithReferenceOnRandomStructures) {
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    const float gx = std::ldexp(unit(generator) - 0.5f, exponent(generator));
    const float gy = std::ldexp(unit(generator) - 0.5f, exponent(generator));
    const float extra = std::ldexp(unit(generator), exponent(generator));
    // A sum of outer products is positive semi-definite, like a real tensor.
    const float p = gx * gx + extra, q = gx * gy, r = gy * gy + extra;
    const DiffusionTensor reference = DiffusionTensorReference(p, q, r, kAlong, kAcross);
    const DiffusionTensor fast = DiffusionTensorFast(p, q, r, kAlong, kAcross);
    worst =
        std::max({worst, std::abs(double(reference.a) - fast.a),
                  std::abs(double(reference.b) - fast.b), std::abs(double(reference.c) - fast.c)});
    if (i % 100 == 0)
      for (const Form& form : kForms) ExpectInvariants(form, p, q, r);
  }
  EXPECT_LT(worst, 4e-7);
}

}  // namespace
