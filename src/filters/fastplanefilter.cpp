#include "filters/fastplanefilter.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "filters/planekernels.h"
#include "filters/progress.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// Asks for huge pages on the whole 2 MB pages inside [data, data + bytes).
void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// The noise statistics of one row.
struct RowNoise {
  double sum[kBandCount];
  std::uint32_t count[kBandCount];
};

// What one pass does to each row: optionally finish a level (shrink its
// details into the result), optionally smooth the next level and measure its
// noise.
struct PassPlan {
  // Shrinking level L: its source and smooth planes and the result plane.
  bool shrink = false;
  bool shrinkInPlace = false;  // level 0: the source is the result plane
  bool finish = false;         // the last level: add the smooth plane, scale
  const float* shrinkSource = nullptr;
  const float* shrinkSmooth = nullptr;
  float* result = nullptr;
  planekernels::Shrink shrinkValues{};

  // Smoothing level L+1 (or 0) from smoothSource into smoothDestination.
  bool smooth = false;
  const float* smoothSource = nullptr;
  float* smoothDestination = nullptr;
  std::size_t step = 1;
  bool median = true;
  float threshold = 0;
  RowNoise* rowNoise = nullptr;

  FinishedRowSink* finishedRows = nullptr;
};

class PlanePasses {
 public:
  PlanePasses(unsigned width, unsigned height) : width_(width), height_(height) {}

  void SmoothRow(const PassPlan& plan, std::size_t y) const {
    const std::size_t w = width_;
    const std::size_t s = plan.step;
    const AxisSamples rows = SampleAxis(y, height_, s);
    const float* rowStart[3];
    for (int r = 0; r < 3; ++r) rowStart[r] = plan.smoothSource + rows.position[r] * w;
    float* out = plan.smoothDestination + y * w;

    if (w >= 3 * s) {
      // Three column zones, in each of which the window has one shape:
      // shifted right at the left border, centred, shifted left at the right.
      struct Zone {
        std::size_t begin, end;
        std::ptrdiff_t offset[3];
        int own;
      };
      const std::ptrdiff_t sd = static_cast<std::ptrdiff_t>(s);
      const Zone zones[3] = {{0, s, {0, sd, 2 * sd}, 0},
                             {s, w - s, {-sd, 0, sd}, 1},
                             {w - s, w, {-2 * sd, -sd, 0}, 2}};
      for (const Zone& zone : zones) {
        if (zone.end <= zone.begin) continue;
        const float* taps[9];
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) {
            taps[3 * r + c] =
                rowStart[r] + static_cast<std::ptrdiff_t>(zone.begin) + zone.offset[c];
          }
        }
        SmoothSpan(plan, taps, 3 * rows.own + zone.own, out + zone.begin, zone.end - zone.begin);
      }
    } else {
      // A plane narrower than the window: sample positions clamped per pixel.
      for (std::size_t x = 0; x < w; ++x) {
        const AxisSamples columns = SampleAxis(x, w, s);
        const float* taps[9];
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) taps[3 * r + c] = rowStart[r] + columns.position[c];
        }
        SmoothSpan(plan, taps, 3 * rows.own + columns.own, out + x, 1);
      }
    }
  }

  void Row(const PassPlan& plan, std::size_t y) const {
    const std::size_t w = width_;
    const std::size_t at = y * w;
    if (plan.shrink) {
      if (plan.shrinkInPlace) {
        planekernels::ShrinkInPlaceSpan(plan.result + at, plan.shrinkSmooth + at,
                                        plan.shrinkValues, w);
      } else if (plan.finish) {
        planekernels::ShrinkAndFinishSpan(plan.shrinkSource + at, plan.shrinkSmooth + at,
                                          plan.result + at, plan.shrinkValues, w);
      } else {
        planekernels::ShrinkSpan(plan.shrinkSource + at, plan.shrinkSmooth + at, plan.result + at,
                                 plan.shrinkValues, w);
      }
    }
    if (plan.smooth) {
      SmoothRow(plan, y);
      // Measured while the row just written is still in cache.
      RowNoise& noise = plan.rowNoise[y];
      planekernels::MeasureRowNoise(plan.smoothSource + at, plan.smoothDestination + at,
                                    plan.threshold, w, noise.sum, noise.count);
    }
    if (plan.finishedRows != nullptr) plan.finishedRows->RowFinished(static_cast<unsigned>(y));
  }

 private:
  static void SmoothSpan(const PassPlan& plan, const float* const taps[9], int own, float* out,
                         std::size_t n) {
    if (plan.median) {
      planekernels::MedianSpan(taps, out, n);
      return;
    }
    const float* others[8];
    int k = 0;
    for (int i = 0; i < 9; ++i) {
      if (i != own) others[k++] = taps[i];
    }
    planekernels::WeightedMeanSpan(taps[own], others, out, n);
  }

  unsigned width_;
  unsigned height_;
};

// Adds the rows' statistics in row order, so that the total is the same
// whichever thread measured which row.
BandStatistics TotalNoise(const RowNoise* rows, unsigned height) {
  BandStatistics total;
  for (unsigned y = 0; y < height; ++y) {
    BandStatistics row;
    for (int g = 0; g < kBandCount; ++g) {
      row.sum[g] = rows[y].sum[g];
      row.count[g] = rows[y].count[g];
    }
    total.Add(row);
  }
  return total;
}

planekernels::Shrink ShrinkValues(const BandStatistics& statistics,
                                  const PlaneFilterParameters& parameters, int level) {
  float sigma[kBandCount];
  statistics.Sigmas(sigma);
  const LevelShrink shrink = ShrinkForLevel(parameters, level);
  const BandThresholds thresholds = ThresholdsFor(sigma, shrink.k);
  planekernels::Shrink values{};
  // Pixels in no band are shrunk with the darkest band's threshold, which is
  // what the kernels give every pixel not brighter than 0.25.
  for (int g = 0; g < kBandCount; ++g) {
    values.t[g] = thresholds.t[g];
    values.shift[g] = (1.0f - shrink.r) * thresholds.t[g];
  }
  values.r = shrink.r;
  return values;
}

}  // namespace

long RowBlock(long rows, int threads) {
  // About eight blocks per thread, of at least 16 rows.
  return std::max(16L, rows / (8L * threads) + 1);
}

int ThreadsFor(unsigned width, unsigned height) {
  // Waking a team costs more than a small plane's whole pass, and at least a
  // few rows per thread keep the rows that neighbours share in one cache.
  if (PixelCount(width, height) < 4096) return 1;
  const int byRows = static_cast<int>(std::min<unsigned>(height / 8, 1u << 16));
  return std::max(1, std::min(omp_get_max_threads(), byRows));
}

FloatPlane AllocateLargePlane(std::size_t count) {
  FloatPlane plane = AllocatePlane(count);
  if (plane) AdviseHugePages(plane.get(), count * sizeof(float));
  return plane;
}

RgbBuffer AllocateLargeRgb(unsigned width, unsigned height) {
  RgbBuffer buffer = AllocateRgb(width, height);
  if (buffer) AdviseHugePages(buffer.get(), PixelCount(width, height) * 3);
  return buffer;
}

FastPlaneFilter::FastPlaneFilter(ProgressReporter* reporter, int startPercent, int endPercent)
    : reporter_(reporter), startPercent_(startPercent), endPercent_(endPercent) {}

FloatPlane FastPlaneFilter::Apply(const float* plane, unsigned width, unsigned height,
                                  const PlaneFilterParameters& parameters) const {
  const std::size_t count = PixelCount(width, height);
  if (plane == nullptr && count > 0) return nullptr;
  FloatPlane result = AllocateLargePlane(count);
  FloatPlane work1 = AllocateLargePlane(count);
  FloatPlane work2 = AllocateLargePlane(count);
  if (!result || !work1 || !work2) return nullptr;
  const float toUnit = 1.0f / 255.0f;
  for (std::size_t i = 0; i < count; ++i) result[i] = plane[i] * toUnit;
  if (!Run(result.get(), work1.get(), work2.get(), width, height, parameters, nullptr)) {
    return nullptr;
  }
  return result;
}

bool FastPlaneFilter::Run(float* plane, float* work1, float* work2, unsigned width,
                          unsigned height, const PlaneFilterParameters& parameters,
                          FinishedRowSink* finishedRows) const {
  // Without either switch no level above 1 would be smoothed.
  if (!parameters.isLuma && !parameters.isChroma) return false;
  const int lastLevel = parameters.isChroma ? 2 : MultiScalePlaneFilter::kLevelCount - 1;

  const int threads = ThreadsFor(width, height);
  std::unique_ptr<RowNoise[]> rowNoise(new (std::nothrow) RowNoise[height > 0 ? height : 1]);
  if (!rowNoise) return false;

  const PlanePasses passes(width, height);
  auto runPass = [&](const PassPlan& plan) {
    const long rows = static_cast<long>(height);
    // Blocks of rows handed out as threads become free: a thread that the
    // system holds up does not hold up the whole pass, and a block's rows
    // share the neighbouring rows that the smoothing reads.
    const long block = RowBlock(rows, threads);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (long first = 0; first < rows; first += block) {
      const long end = std::min(rows, first + block);
      for (long y = first; y < end; ++y) passes.Row(plan, static_cast<std::size_t>(y));
    }
  };
  auto report = [&](int level) {
    return reporter_ == nullptr ||
           reporter_->Update(LevelProgress(startPercent_, endPercent_, level));
  };

  // Planes of level L: the source is the plane itself at level 0, then the
  // previous smooth plane; the smooth planes alternate between the two
  // working planes.
  float* const working[2] = {work1, work2};
  auto sourceOf = [&](int level) { return level == 0 ? plane : working[(level - 1) % 2]; };
  auto smoothOf = [&](int level) { return working[level % 2]; };

  planekernels::Shrink previous{};
  for (int level = 0; level <= lastLevel; ++level) {
    if (!report(level)) return false;
    PassPlan plan;
    if (level > 0) {
      plan.shrink = true;
      plan.shrinkInPlace = level == 1;
      plan.shrinkSource = sourceOf(level - 1);
      plan.shrinkSmooth = smoothOf(level - 1);
      plan.result = plane;
      plan.shrinkValues = previous;
    }
    plan.smooth = true;
    plan.smoothSource = sourceOf(level);
    plan.smoothDestination = smoothOf(level);
    plan.step = std::size_t(1) << level;
    plan.median = level <= 1;
    plan.threshold = LevelThreshold(level);
    plan.rowNoise = rowNoise.get();
    runPass(plan);
    previous = ShrinkValues(TotalNoise(rowNoise.get(), height), parameters, level);
  }
  // A chroma plane still reports the levels that it skips.
  for (int level = lastLevel + 1; level < MultiScalePlaneFilter::kLevelCount; ++level) {
    if (!report(level)) return false;
  }

  PassPlan last;
  last.shrink = true;
  last.finish = true;
  last.shrinkSource = sourceOf(lastLevel);
  last.shrinkSmooth = smoothOf(lastLevel);
  last.result = plane;
  last.shrinkValues = previous;
  last.finishedRows = finishedRows;
  runPass(last);
  return true;
}
