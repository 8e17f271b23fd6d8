#include "filters/postfilterchain.h"

#include <algorithm>
#include <utility>

#include "filters/coloradjustments.h"

namespace {

constexpr int kSharpenRadius = 7;  // a 13x13 local mean

// The amounts are percentages from sliders; a negative value would wrap to a
// huge unsigned amount, so it counts as 0.
unsigned AsAmount(int percent) { return static_cast<unsigned>(std::max(0, percent)); }

}  // namespace

RgbBuffer ApplyPostFilterChain(RgbBuffer image, unsigned width, unsigned height,
                               PostFilterChainMode mode, const FilterSettings& settings) {
  if (!image) return nullptr;
  RgbBuffer current = std::move(image);

  // Each step reads the current buffer; its result replaces (and frees) the
  // current one, and a null result leaves the current one in place.
  auto step = [&current](RgbBuffer next) {
    if (next) current = std::move(next);
  };
  auto sharpen = [&] {
    step(SharpenFilter().Apply(current.get(), width, height, AsAmount(settings.sharpenAmount),
                               kSharpenRadius));
  };

  const bool sharpenFirst = settings.sharpenEnabled && mode != PostFilterChainMode::NoSharpen;
  const bool sharpenLast =
      settings.sharpenEnabled && mode == PostFilterChainMode::SharpenFirstAndLast;

  if (sharpenFirst) sharpen();
  if (settings.brightnessEnabled)
    step(BrightnessFilter().Apply(current.get(), width, height, settings.brightnessAmount));
  if (settings.contrastEnabled)
    step(ContrastFilter().Apply(current.get(), width, height, AsAmount(settings.contrastAmount)));
  if (settings.gammaEnabled)
    step(GammaFilter().Apply(current.get(), width, height, AsAmount(settings.gammaAmount)));
  if (settings.hueEnabled)
    step(HueFilter().Apply(current.get(), width, height, AsAmount(settings.hueAmount)));
  if (settings.saturationEnabled)
    step(SaturationFilter().Apply(current.get(), width, height,
                                  AsAmount(settings.saturationAmount)));
  if (sharpenLast) sharpen();
  return current;
}

bool PostFilterChainChangesPixels(PostFilterChainMode mode, const FilterSettings& settings) {
  return (settings.sharpenEnabled && mode != PostFilterChainMode::NoSharpen) || settings.brightnessEnabled ||
         settings.contrastEnabled || settings.gammaEnabled || settings.hueEnabled || settings.saturationEnabled;
}
