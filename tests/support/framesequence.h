// Stand-ins for a camera: short image sequences written with OpenCV and
// opened through OpenCV's own capture, so that the camera code reads real
// frames it was given through its seam. Header only: only the camera tests
// link OpenCV's image codecs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "camera/cameracapture.h"

namespace camtest {

// The colour of pixel (x, y) of frame n, blue-green-red as OpenCV stores
// it: every sample differs from its neighbours', so swapped channels,
// shifted columns or a wrong frame all show.
inline cv::Vec3b FramePixel(int n, int x, int y) {
  return cv::Vec3b(static_cast<std::uint8_t>((x * 7 + n * 50) % 200),
                   static_cast<std::uint8_t>((y * 5 + 20) % 200),
                   static_cast<std::uint8_t>((x + y * 3 + 100 + n * 30) % 256));
}

inline cv::Mat MakeFrame(int n, int width, int height) {
  cv::Mat frame(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame.at<cv::Vec3b>(y, x) = FramePixel(n, x, y);
  }
  return frame;
}

// count lossless frames of width x height in folder, named so that OpenCV's
// image-sequence capture reads them in order; returns the pattern to open.
inline std::string WriteFrameSequence(const std::string& folder, int count, int width,
                                      int height) {
  for (int n = 0; n < count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%02d.png", n);
    EXPECT_TRUE(cv::imwrite(folder + name, MakeFrame(n, width, height))) << folder << name;
  }
  return folder + "/frame%02d.png";
}

// A set of cameras by number, each an image sequence; every other number
// has no camera. Counts how often each number was asked for.
class FakeCameras {
 public:
  void Add(int deviceIndex, const std::string& pattern) { patterns_[deviceIndex] = pattern; }
  CaptureOpener Opener() {
    return [this](cv::VideoCapture& capture, int deviceIndex) {
      ++asked_[deviceIndex];
      const auto found = patterns_.find(deviceIndex);
      return found != patterns_.end() && capture.open(found->second, cv::CAP_IMAGES);
    };
  }
  int TimesAsked(int deviceIndex) const {
    const auto found = asked_.find(deviceIndex);
    return found == asked_.end() ? 0 : found->second;
  }

 private:
  std::map<int, std::string> patterns_;
  std::map<int, int> asked_;
};

}  // namespace camtest
