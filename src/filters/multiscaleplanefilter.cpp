/*
 * Rebuilds a plane from a smooth base and details whose noise has been shrunk. Apply brings the
 * input to the 0..1 scale, Decompose runs the levels on three working planes, and Apply scales the
 * sum back. Each level smooths its source, overwrites that source with the detail, measures the
 * noise there, shrinks the detail into p0 and passes the smooth plane on as the next source. This
 * order matters, because measuring and shrinking both read the detail that replaced the source.
 */
#include "filters/multiscaleplanefilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "filters/progress.h"

AxisSamples SampleAxis(std::size_t c, std::size_t n, std::size_t step) {
  // Signed arithmetic: on a short axis the shifted window may reach below 0.
  const long long at = static_cast<long long>(c);
  const long long s = static_cast<long long>(step);
  const long long last = static_cast<long long>(n) - 1;
  long long first;
  int own;
  // With n = 10 and s = 4, c = 3 gives 3, 7, 11, clamped to 3, 7, 9; c = 5 gives 1, 5, 9; c = 6
  // gives -2, 2, 6, clamped to 0, 2, 6. The clamp never moves the pixel's own entry, because c
  // must lie in 0..n-1, so own stays valid.
  if (at < s) {
    first = at;  // c, c+s, c+2s
    own = 0;
  } else if (at >= last + 1 - s) {
    first = at - 2 * s;  // c-2s, c-s, c
    own = 2;
  } else {
    first = at - s;  // c-s, c, c+s
    own = 1;
  }
  AxisSamples samples{};
  for (int k = 0; k < 3; ++k) {
    const long long position = std::clamp(first + k * s, 0LL, last);
    samples.position[k] = static_cast<std::size_t>(position);
  }
  samples.own = own;
  return samples;
}

float LevelThreshold(int level) {
  // At level 0 the two exponentials cancel and the leading constant remains. At level 3 the root
  // is 2, which leaves about 0.0625 * 0.074 = 0.0046.
  const float rising = std::exp(-2.6f * std::sqrt(static_cast<float>(level + 1)));
  return 0.062515624f * rising / std::exp(-2.6f);
}

void BandStatistics::Add(const BandStatistics& other) {
  for (int g = 0; g < kBandCount; ++g) {
    sum[g] += other.sum[g];
    count[g] += other.count[g];
  }
}

void BandStatistics::Sigmas(float sigma[kBandCount]) const {
  for (int g = 0; g < kBandCount; ++g) {
    // The added 1 keeps an empty band from dividing by zero and pulls sparse bands down: a single
    // detail d gives |d| / sqrt(2).
    sigma[g] = static_cast<float>(std::sqrt(sum[g] / (1.0 + static_cast<double>(count[g]))));
  }
}

LevelShrink ShrinkForLevel(const PlaneFilterParameters& parameters, int level) {
  int noise = parameters.noiseLow;
  int reduction = parameters.reductionLow;
  if (level <= 1) {
    noise = parameters.noiseHigh;
    reduction = parameters.reductionHigh;
  } else if (level <= 3) {
    noise = parameters.noiseMid;
    reduction = parameters.reductionMid;
  }
  LevelShrink shrink;
  // Noise 20 with reduction 50 gives k = 3 and r = 0.5. Noise 0 makes every threshold 0 and
  // reduction 0 makes r equal 1; either one leaves the details as they are.
  shrink.k = 0.15f * static_cast<float>(noise);
  shrink.r = 1.0f - 0.01f * static_cast<float>(reduction);
  return shrink;
}

BandThresholds ThresholdsFor(const float sigma[kBandCount], float k) {
  BandThresholds thresholds{};
  for (int g = 0; g < kBandCount; ++g) thresholds.t[g] = sigma[g] * k;
  // BrightnessBand can return kNoBand, so this extra slot lets Decompose index the thresholds
  // without a branch.
  thresholds.t[kNoBand] = thresholds.t[kBandCount - 1];
  return thresholds;
}

int LevelProgress(int start, int end, int level) {
  // The divisor matches kLevelCount. For 10..60 the span is 10, so level 3 reports 40 and the last
  // level 50; the end value itself is not reported here.
  const float span = static_cast<float>(end - start) / 5.0f;
  return static_cast<int>(static_cast<float>(start) + static_cast<float>(level) * span);
}

MultiScalePlaneFilter::MultiScalePlaneFilter(ProgressReporter* reporter, int startPercent,
                                             int endPercent)
    : reporter_(reporter), startPercent_(startPercent), endPercent_(endPercent) {}

FloatPlane MultiScalePlaneFilter::Apply(const float* plane, unsigned width, unsigned height,
                                        const PlaneFilterParameters& parameters) const {
  const std::size_t count = PixelCount(width, height);
  // A null plane is accepted only with a pixel count of 0, where no loop reads it.
  if (plane == nullptr && count > 0) return nullptr;
  // Without either switch no level above 1 would be smoothed.
  if (!parameters.isLuma && !parameters.isChroma) return nullptr;
  try {
    FloatPlane p0 = AllocatePlane(count);
    FloatPlane p1 = AllocatePlane(count);
    FloatPlane p2 = AllocatePlane(count);
    if (!p0 || !p1 || !p2) return nullptr;

    const float toUnit = 1.0f / 255.0f;
    for (std::size_t i = 0; i < count; ++i) p0[i] = plane[i] * toUnit;

    if (!Decompose(p0.get(), p1.get(), p2.get(), width, height, parameters)) return nullptr;

    FloatPlane result = AllocatePlane(count);
    if (!result) return nullptr;
    for (std::size_t i = 0; i < count; ++i) result[i] = 255.0f * p0[i];
    return result;
  } catch (...) {
    // A reporter that throws ends the run like an abort: nothing leaves.
    return nullptr;
  }
}

bool MultiScalePlaneFilter::Decompose(float* p0, float* p1, float* p2, unsigned width,
                                      unsigned height,
                                      const PlaneFilterParameters& parameters) const {
  const std::size_t count = PixelCount(width, height);
  float* source = p0;
  float* lastSmooth = nullptr;
  for (int level = 0; level < kLevelCount; ++level) {
    // Asked before the chroma check, so a chroma plane reports the same five steps and can still
    // be aborted during the skipped levels.
    if (reporter_ != nullptr &&
        !reporter_->Update(LevelProgress(startPercent_, endPercent_, level))) {
      return false;
    }
    if (parameters.isChroma && level >= 3) continue;

    // The smooth planes alternate because the previous one is now the source. The plane
    // overwritten here is free: its detail was already added to p0 two levels earlier.
    float* smooth = (level % 2 == 0) ? p1 : p2;
    SmoothLevel(source, smooth, width, height, 1u << level, level, parameters.isLuma,
                parameters.isChroma);

    // The source now becomes this level's detail.
    for (std::size_t i = 0; i < count; ++i) source[i] = source[i] - smooth[i];

    // The whole plane is measured before any detail is shrunk, since one set of thresholds serves
    // all its pixels.
    const BandStatistics statistics =
        MeasureNoise(source, smooth, width, height, LevelThreshold(level));
    float sigma[kBandCount];
    statistics.Sigmas(sigma);
    const LevelShrink shrink = ShrinkForLevel(parameters, level);
    const BandThresholds thresholds = ThresholdsFor(sigma, shrink.k);

    for (std::size_t i = 0; i < count; ++i) {
      const float t = thresholds.t[BrightnessBand(smooth[i])];
      const float shrunk = ShrinkDetail(source[i], t, shrink.r);
      // At level 0 the source is p0 itself, so p0 simply holds the detail.
      if (level == 0) {
        p0[i] = shrunk;
      } else {
        p0[i] = p0[i] + shrunk;
      }
    }
    source = smooth;
    lastSmooth = smooth;
  }
  // Puts back the base that the details were taken from. With unshrunk details the sum returns to
  // the input up to rounding: 0.50 smoothed to 0.46 and then 0.45 gives 0.04 + 0.01 + 0.45.
  if (lastSmooth != nullptr) {
    for (std::size_t i = 0; i < count; ++i) p0[i] = p0[i] + lastSmooth[i];
  }
  return true;
}

void MultiScalePlaneFilter::SmoothLevel(const float* source, float* destination, unsigned width,
                                        unsigned height, unsigned step, int level, bool isLuma,
                                        bool isChroma) {
  const bool median = level <= 1;
  const bool weighted = (isLuma && level >= 2 && level <= 4) || (isChroma && level == 2);
  // Leaves destination untouched when the level and switches select no smoothing.
  if (!median && !weighted) return;

  // destination must not overlap source, because later windows still read the unsmoothed samples.
  for (std::size_t y = 0; y < height; ++y) {
    const AxisSamples rows = SampleAxis(y, height, step);
    for (std::size_t x = 0; x < width; ++x) {
      const AxisSamples columns = SampleAxis(x, width, step);
      float samples[9];
      int own = 0;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          samples[3 * r + c] = source[rows.position[r] * width + columns.position[c]];
        }
      }
      // Row-major index of the pixel among the nine: 4 in the interior, 0 in the top left corner.
      own = 3 * rows.own + columns.own;

      float value;
      if (median) {
        // Places the fifth smallest sample at index 4 and reorders the rest, so own no longer
        // points at the pixel afterwards.
        std::nth_element(samples, samples + 4, samples + 9);
        value = samples[4];
      } else {
        // Samples close in value to the pixel weigh most: an edge-preserving
        // mean.
        const float centre = samples[own];
        // The pixel itself enters with weight 1, so the loop skips it. Around a centre of 0.5, a
        // neighbour of 0.9 weighs 0.6 and one of 0.5 weighs 1. For samples within 0..1 no weight
        // is negative and the denominator is at least 1.
        float numerator = centre;
        float denominator = 1.0f;
        for (int k = 0; k < 9; ++k) {
          if (k == own) continue;
          const float weight = 1.0f - std::fabs(samples[k] - centre);
          numerator = numerator + weight * samples[k];
          denominator = denominator + weight;
        }
        value = numerator / denominator;
      }
      destination[y * width + x] = value;
    }
  }
}

BandStatistics MultiScalePlaneFilter::MeasureNoise(const float* detail, const float* smooth,
                                                   unsigned width, unsigned height,
                                                   float threshold) {
  BandStatistics total;
  for (std::size_t y = 0; y < height; ++y) {
    // Column x adds to partial sum x mod 8; the eight partials of a row are
    // then added in order. A vector engine keeps the same eight sums in its
    // registers and so gets the same bits.
    double partial[kRowPartials][kBandCount] = {};
    BandStatistics row;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      const int band = BrightnessBand(smooth[i]);
      const float d = detail[i];
      // The band test also protects partial, which has no slot for kNoBand. The negated range test
      // rejects a NaN detail, which would otherwise spoil the band's sum.
      if (band == kNoBand || !(-threshold < d && d < threshold)) continue;
      // The square is formed in single precision and only then widened; widening d first would
      // change the low bits of the sums.
      partial[x % kRowPartials][band] += static_cast<double>(d * d);
      ++row.count[band];
    }
    for (int g = 0; g < kBandCount; ++g) {
      for (int j = 0; j < kRowPartials; ++j) row.sum[g] += partial[j][g];
    }
    total.Add(row);
  }
  return total;
}
