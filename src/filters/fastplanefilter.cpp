#include "filters/fastplanefilter.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "filters/hugepages.h"
#include "filters/parallelism.h"
#include "filters/planekernels.h"
#include "filters/progress.h"

namespace {

// The noise statistics of one row.
struct RowNoise {
  double sum[kBandCount];
  std::uint32_t count[kBandCount];
};

// Shrinking one level's details into the result: detail = source - smooth.
struct ShrinkStep {
  const float* source = nullptr;
  const float* smooth = nullptr;
  bool inPlace = false;  // level 0: the source is the result plane itself
  planekernels::Shrink values{};
};

// What one pass does to each row: shrink up to two levels whose thresholds
// are known into the result (the last one possibly finishing the plane),
// then smooth one level and measure its noise.
struct PassPlan {
  int shrinkCount = 0;
  ShrinkStep shrinks[2];
  bool finish = false;  // after the last shrink: add its smooth plane, scale
  float* result = nullptr;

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
    // The shrinks read this row of planes that the smoothing below may
    // overwrite, so they come first.
    for (int k = 0; k < plan.shrinkCount; ++k) {
      const ShrinkStep& step = plan.shrinks[k];
      if (step.inPlace) {
        planekernels::ShrinkInPlaceSpan(plan.result + at, step.smooth + at, step.values, w);
      } else if (plan.finish && k == plan.shrinkCount - 1) {
        planekernels::ShrinkAndFinishSpan(step.source + at, step.smooth + at, plan.result + at,
                                          step.values, w);
      } else {
        planekernels::ShrinkSpan(step.source + at, step.smooth + at, plan.result + at,
                                 step.values, w);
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
  // About four blocks per thread, of at least 16 rows: enough to even out a
  // thread that the system holds up, few enough that the rows above and
  // below a block that the smoothing reads (up to 32 each way) stay a small
  // share of the block. Spread small planes get blocks of any size.
  const long fewest = SmallImagesStayOnOneThread() ? 16L : 1L;
  return std::max(fewest, rows / (4L * threads) + 1);
}

int ThreadsFor(unsigned width, unsigned height) {
  // Waking a team costs more than a small plane's whole pass, and at least a
  // few rows per thread keep the rows that neighbours share in one cache.
  const bool small = SmallImagesStayOnOneThread();
  if (small && PixelCount(width, height) < 4096) return 1;
  const int byRows = static_cast<int>(std::min<unsigned>(small ? height / 8 : height, 1u << 16));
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
  FloatPlane work[kWorkPlanes];
  for (FloatPlane& w : work) w = AllocateLargePlane(count);
  if (!result || !work[0] || !work[1] || !work[2]) return nullptr;
  const float toUnit = 1.0f / 255.0f;
  for (std::size_t i = 0; i < count; ++i) result[i] = plane[i] * toUnit;
  float* const working[kWorkPlanes] = {work[0].get(), work[1].get(), work[2].get()};
  try {
    if (!Run(result.get(), working, width, height, parameters, nullptr)) return nullptr;
  } catch (...) {
    // A reporter that throws ends the run like an abort: nothing leaves.
    return nullptr;
  }
  return result;
}

bool FastPlaneFilter::Run(float* plane, float* const work[kWorkPlanes], unsigned width,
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
      if (first == 0) RecordTeamSize(omp_get_num_threads());
      const long end = std::min(rows, first + block);
      for (long y = first; y < end; ++y) passes.Row(plan, static_cast<std::size_t>(y));
    }
  };
  auto report = [&](int level) {
    return reporter_ == nullptr ||
           reporter_->Update(LevelProgress(startPercent_, endPercent_, level));
  };

  // The passes: smooth levels 0 and 1 alone; then each pass shrinks the two
  // levels whose thresholds are known and smooths the next level, the level
  // after it alone, and so on; the last pass shrinks what is left and
  // finishes the plane. Y: 0 | 1 | s0 s1 2 | 3 | s2 s3 4 | s4 end. Cr, Cb:
  // 0 | 1 | s0 s1 2 | s2 end. Shrinking two levels per pass reads and
  // writes the result plane half as often as one per pass.
  //
  // smoothIn[L] is the working plane that holds level L's smooth plane. It
  // is needed until level L+1 (whose source it is) has been shrunk; a pass
  // may smooth into a plane that its own shrinks read last, because every
  // row is shrunk before it is smoothed.
  int smoothIn[MultiScalePlaneFilter::kLevelCount];
  int holder[kWorkPlanes] = {-1, -1, -1};  // the level each plane holds
  planekernels::Shrink shrinkOf[MultiScalePlaneFilter::kLevelCount];
  int shrunk = 0;  // levels below this one are in the result

  auto sourceOf = [&](int level) -> float* {
    return level == 0 ? plane : work[smoothIn[level - 1]];
  };
  auto neededAfter = [&](int level, int shrunkAfterPass) {
    // A smooth plane serves as its level's smooth plane and as the next
    // level's source; the last level's also finishes the plane.
    return level == lastLevel || level + 1 >= shrunkAfterPass;
  };
  auto freePlane = [&](int shrunkAfterPass) {
    // Prefer a plane whose rows this pass has just read.
    int empty = -1;
    for (int p = 0; p < kWorkPlanes; ++p) {
      if (holder[p] < 0) {
        if (empty < 0) empty = p;
      } else if (!neededAfter(holder[p], shrunkAfterPass)) {
        return p;
      }
    }
    return empty;
  };

  int level = 0;
  while (level <= lastLevel || shrunk <= lastLevel) {
    PassPlan plan;
    plan.result = plane;
    // Shrink two levels once both are smoothed, or what is left at the end.
    const bool allSmoothed = level > lastLevel;
    if (level - shrunk >= 2 || (allSmoothed && shrunk <= lastLevel)) {
      while (shrunk < level && plan.shrinkCount < 2) {
        ShrinkStep& step = plan.shrinks[plan.shrinkCount++];
        step.inPlace = shrunk == 0;
        step.source = sourceOf(shrunk);
        step.smooth = work[smoothIn[shrunk]];
        step.values = shrinkOf[shrunk];
        ++shrunk;
      }
      plan.finish = shrunk > lastLevel;
      if (plan.finish) plan.finishedRows = finishedRows;
    }
    if (!allSmoothed) {
      if (!report(level)) return false;
      const int destination = freePlane(shrunk);
      plan.smooth = true;
      plan.smoothSource = sourceOf(level);
      plan.smoothDestination = work[destination];
      plan.step = std::size_t(1) << level;
      plan.median = level <= 1;
      plan.threshold = LevelThreshold(level);
      plan.rowNoise = rowNoise.get();
      // Release the planes that this pass's shrinks read last.
      for (int p = 0; p < kWorkPlanes; ++p) {
        if (holder[p] >= 0 && !neededAfter(holder[p], shrunk)) holder[p] = -1;
      }
      holder[destination] = level;
      smoothIn[level] = destination;
    } else {
      // A chroma plane still reports the levels that it skips.
      for (int skipped = lastLevel + 1; skipped < MultiScalePlaneFilter::kLevelCount;
           ++skipped) {
        if (!report(skipped)) return false;
      }
    }
    runPass(plan);
    if (!allSmoothed) {
      shrinkOf[level] = ShrinkValues(TotalNoise(rowNoise.get(), height), parameters, level);
      ++level;
    }
  }
  return true;
}
