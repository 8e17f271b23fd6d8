// The diffusion step written plainly on CImg images, one operation after the
// other and on one thread. It is the oracle that the fast engine is tested
// against, so it favours being obviously right over being quick.
#include <CImg.h>

#include <algorithm>
#include <cmath>

#include "filters/diffusiontensor.h"
#include "filters/iterativediffusion.h"

using cimg_library::CImg;
using cimg_library::CImgList;

namespace {

class ReferenceDiffusionEngine : public DiffusionEngine {
 public:
  ReferenceDiffusionEngine(unsigned width, unsigned height, const DiffusionParameters& parameters)
      : width_(width), height_(height), parameters_(parameters) {}

  float Step(float* samples, float lower, float upper) override {
    CImg<float> image(samples, width_, height_, 1, 3, true);

    // "xy" names both axes: without it a one-pixel axis would be left out.
    CImgList<float> gradient = image.get_gradient("xy", 3);
    if (parameters_.gradientSigma >= 0.1f) {
      Smooth(gradient[0], parameters_.gradientSigma);
      Smooth(gradient[1], parameters_.gradientSigma);
    }

    CImg<float> structure(width_, height_, 1, 3, 0.0f);
    cimg_forC(image, c) cimg_forXY(image, x, y) {
      const float gx = gradient[0](x, y, 0, c);
      const float gy = gradient[1](x, y, 0, c);
      structure(x, y, 0, 0) += gx * gx;
      structure(x, y, 0, 1) += gx * gy;
      structure(x, y, 0, 2) += gy * gy;
    }
    if (parameters_.tensorSigma >= 0.1f) Smooth(structure, parameters_.tensorSigma);

    CImg<float> diffusion(width_, height_, 1, 3);
    cimg_forXY(structure, x, y) {
      const DiffusionTensor d = DiffusionTensorReference(
          structure(x, y, 0, 0), structure(x, y, 0, 1), structure(x, y, 0, 2),
          parameters_.alongEdgeExponent, parameters_.acrossEdgeExponent);
      diffusion(x, y, 0, 0) = d.a;
      diffusion(x, y, 0, 1) = d.b;
      diffusion(x, y, 0, 2) = d.c;
    }

    CImg<float> velocity(width_, height_, 1, 3, 0.0f);
    CImg_3x3(I, float);
    cimg_forC(image, c) cimg_for3x3(image, x, y, 0, c, I, float) {
      const float ixx = Ipc + Inc - 2 * Icc;
      const float iyy = Icn + Icp - 2 * Icc;
      const float ixy = (Ipp + Inn - Ipn - Inp) / 4;
      velocity(x, y, 0, c) += diffusion(x, y, 0, 0) * ixx + 2 * diffusion(x, y, 0, 1) * ixy +
                              diffusion(x, y, 0, 2) * iyy;
    }

    float largest = 0.0f;
    const float smallest = velocity.min_max(largest);
    const float magnitude = std::max(std::abs(smallest), std::abs(largest));
    if (magnitude == 0.0f) return 0.0f;
    const float step = parameters_.timeStep / magnitude;
    if (!std::isfinite(step)) return 0.0f;

    cimg_foroff(image, offset) {
      const float moved = image[offset] + velocity[offset] * step;
      // NaN fails the first comparison and goes to the lower bound.
      image[offset] = moved >= lower ? (moved > upper ? upper : moved) : lower;
    }
    return step;
  }

 private:
  void Smooth(CImg<float>& image, float sigma) const {
    if (width_ > 1) image.deriche(sigma, 0, 'x', 1);
    if (height_ > 1) image.deriche(sigma, 0, 'y', 1);
  }

  unsigned width_;
  unsigned height_;
  DiffusionParameters parameters_;
};

}  // namespace

std::unique_ptr<DiffusionEngine> MakeReferenceDiffusionEngine(
    unsigned width, unsigned height, const DiffusionParameters& parameters) {
  return std::unique_ptr<DiffusionEngine>(new (std::nothrow)
                                              ReferenceDiffusionEngine(width, height, parameters));
}
