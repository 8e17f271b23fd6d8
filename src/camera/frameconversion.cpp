/*
 * Validates a camera frame, then copies it row by row into a new image.
 */
#include "camera/frameconversion.h"

std::unique_ptr<wxImage> BgrMatToWxImage(const cv::Mat& frame) {
  if (frame.empty() || frame.dims != 2 || frame.type() != CV_8UC3) {
    return nullptr;
  }
  auto image = std::make_unique<wxImage>();
  // Clearing is skipped because the loop writes every pixel.
  if (!image->Create(frame.cols, frame.rows, false)) {
    return nullptr;
  }
  unsigned char* out = image->GetData();
  for (int y = 0; y < frame.rows; ++y) {
    // Only input rows may be padded, so out simply runs on.
    const unsigned char* in = frame.ptr<unsigned char>(y);
    for (int x = 0; x < frame.cols; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return image;
}
