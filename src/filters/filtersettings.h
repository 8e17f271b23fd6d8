// The filter parameters that the controls write and the filters read.
#pragma once

#include <cstdint>

enum class FilterType : std::uint8_t { Standard, Iterative, Stack, NLMeans };

struct FilterSettings {
  // Standard Filter: noise levels and reduction amounts per frequency band
  // and per channel, 0..100 each.
  int noiseLevelHigh = 0;
  int noiseLevelMid = 0;
  int noiseLevelLow = 0;
  int noiseLevelY = 0;
  int noiseLevelCr = 0;
  int noiseLevelCb = 0;
  int reductionAmountHigh = 0;
  int reductionAmountMid = 0;
  int reductionAmountLow = 0;
  int reductionAmountY = 0;
  int reductionAmountCr = 0;
  int reductionAmountCb = 0;

  // Colour adjustments; the amounts are percentages and start at the
  // sliders' neutral position.
  bool sharpenEnabled = false;
  int sharpenAmount = 0;        // 0..100
  bool brightnessEnabled = false;
  int brightnessAmount = 100;   // 0..150
  bool contrastEnabled = false;
  int contrastAmount = 100;     // 0..150
  bool gammaEnabled = false;
  int gammaAmount = 100;        // 0..200
  bool hueEnabled = false;
  int hueAmount = 100;          // 0..200
  bool saturationEnabled = false;
  int saturationAmount = 100;   // 0..200

  // Vellic Averaging (non-local means).
  int nlMeansAmount = 0;        // 0..100
  int nlMeansSpeed = 7;         // 7..39

  // Iterative Filter.
  std::uint32_t iterativeMaxIterations = 50;
  float iterativeSmoothing = 0.5f;

  // A single value, so exactly one filter type is selected at any time.
  FilterType filterType = FilterType::Standard;

  // The simple mode of the controls: one noise level and one reduction
  // amount written into all six fields of their kind.
  void SetAllNoiseLevels(int level);
  void SetAllReductionAmounts(int amount);
};

// The process-wide record. It is written on the GUI thread only. A worker
// never reads it while it runs: its starter hands it a copy taken before the
// run, so the GUI thread may keep writing without a data race.
extern FilterSettings filterSettings;
