/*
 * Divides both frame sides by the larger frame-to-panel ratio.
 */
#include "camera/previewfit.h"

PreviewSize FitPreview(int frameWidth, int frameHeight, int panelWidth, int panelHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || panelWidth <= 0 || panelHeight <= 0) {
    return {};
  }
  const float scaleX = static_cast<float>(frameWidth) / static_cast<float>(panelWidth);
  const float scaleY = static_cast<float>(frameHeight) / static_cast<float>(panelHeight);
  // A 640 x 480 frame in a 320 x 300 panel has ratios 2 and 1.6; 2 gives 320 x 240.
  const float scale = scaleX >= scaleY ? scaleX : scaleY;
  PreviewSize size;
  size.width = static_cast<int>(static_cast<float>(frameWidth) / scale);
  size.height = static_cast<int>(static_cast<float>(frameHeight) / scale);
  // A 1000 x 1 frame in a 100 x 100 panel has scale 10, so height 0.1 becomes 0.
  if (size.width == 0 || size.height == 0) {
    return {};
  }
  return size;
}
