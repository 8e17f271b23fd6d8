/*
 * Holds the one shared settings record and two bulk setters, which store the value as given:
 * callers keep to 0..100.
 */
#include "filters/filtersettings.h"

FilterSettings filterSettings;

void FilterSettings::SetAllNoiseLevels(int level) {
  noiseLevelHigh = noiseLevelMid = noiseLevelLow = level;
  noiseLevelY = noiseLevelCr = noiseLevelCb = level;
}

void FilterSettings::SetAllReductionAmounts(int amount) {
  reductionAmountHigh = reductionAmountMid = reductionAmountLow = amount;
  reductionAmountY = reductionAmountCr = reductionAmountCb = amount;
}
