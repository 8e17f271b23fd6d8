// The camera wrapper, the conversion of its frames into toolkit images, the
// fitting of the live preview and the shutter sound, without a display. The
// cameras are image sequences opened through OpenCV's own capture.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/utils.h>
#include <opencv2/videoio.hpp>

#include "camera/cameracapture.h"
#include "camera/frameconversion.h"
#include "camera/previewfit.h"
#include "camera/shuttersound.h"
#include "support/framesequence.h"
#include "support/testsupport.h"

namespace {

using camtest::FramePixel;

// --- Frame conversion -----------------------------------------------------

constexpr unsigned char kPaddingSentinel = 0xEE;

struct PaddedFrame {
  int width;
  int height;
  size_t rowBytes;  // stored bytes per row, padding included
};

std::ostream& operator<<(std::ostream& out, const PaddedFrame& frame) {
  return out << frame.width << "x" << frame.height << " in rows of " << frame.rowBytes
             << " bytes";
}

class FrameConversionTest : public ::testing::TestWithParam<PaddedFrame> {};

// Rows are stored with padding filled with a sentinel that no pixel of the
// frame has: the image must have exactly the frame's width, every pixel the
// frame's pixel with red and blue exchanged, and no byte of the padding.
TEST_P(FrameConversionTest, TakesEveryPixelOnceWithRedAndBlueExchangedAndNoPadding) {
  const PaddedFrame shape = GetParam();
  std::vector<unsigned char> stored(shape.rowBytes * shape.height, kPaddingSentinel);
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      const cv::Vec3b bgr = FramePixel(0, x, y);
      for (int c = 0; c < 3; ++c) stored[y * shape.rowBytes + 3 * x + c] = bgr[c];
    }
  }
  const cv::Mat frame(shape.height, shape.width, CV_8UC3, stored.data(), shape.rowBytes);

  const std::unique_ptr<wxImage> image = BgrMatToWxImage(frame);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetWidth(), shape.width);
  ASSERT_EQ(image->GetHeight(), shape.height);
  const unsigned char* rgb = image->GetData();
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      const cv::Vec3b bgr = FramePixel(0, x, y);
      const unsigned char* pixel = rgb + (y * shape.width + x) * 3;
      ASSERT_EQ(pixel[0], bgr[2]) << x << "," << y;
      ASSERT_EQ(pixel[1], bgr[1]) << x << "," << y;
      ASSERT_EQ(pixel[2], bgr[0]) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RowLayouts, FrameConversionTest,
                         ::testing::Values(PaddedFrame{640, 480, 1920},  // no padding
                                           PaddedFrame{1, 6, 4},         // 1 byte of padding
                                           PaddedFrame{5, 4, 16},        // 1 byte of padding
                                           PaddedFrame{3, 5, 12}));      // 3 bytes of padding

// Reading three bytes per pixel of another type would run past its rows.
TEST(FrameConversion, FramesThatAreNotEightBitThreeChannelGiveNoImage) {
  EXPECT_EQ(BgrMatToWxImage(cv::Mat()), nullptr);
  for (int type : {CV_8UC1, CV_8UC4, CV_16UC3, CV_32FC3, CV_8SC3}) {
    const cv::Mat frame(4, 4, type, cv::Scalar::all(1));
    EXPECT_EQ(BgrMatToWxImage(frame), nullptr) << type;
  }
  const int sizes[] = {2, 2, 2};
  EXPECT_EQ(BgrMatToWxImage(cv::Mat(3, sizes, CV_8UC3, cv::Scalar::all(1))), nullptr);
}

// --- Preview fitting --------------------------------------------------------

struct Fit {
  int frameWidth, frameHeight, panelWidth, panelHeight;
  int width, height;
};

std::ostream& operator<<(std::ostream& out, const Fit& fit) {
  return out << fit.frameWidth << "x" << fit.frameHeight << " in " << fit.panelWidth << "x"
             << fit.panelHeight;
}

class PreviewFitTest : public ::testing::TestWithParam<Fit> {};

TEST_P(PreviewFitTest, FitsTheFrameWithSinglePrecisionQuotients) {
  const Fit fit = GetParam();
  const PreviewSize size =
      FitPreview(fit.frameWidth, fit.frameHeight, fit.panelWidth, fit.panelHeight);
  EXPECT_EQ(size.width, fit.width);
  EXPECT_EQ(size.height, fit.height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PreviewFitTest,
    ::testing::Values(Fit{640, 480, 630, 380, 506, 380},   // reduced, fills the height
                      Fit{640, 480, 600, 450, 599, 449},   // single-precision truncation
                      Fit{1280, 720, 630, 380, 629, 354},  // fills the width
                      Fit{320, 240, 630, 380, 506, 380},   // enlarged
                      Fit{640, 480, 0, 380, 0, 0},         // panel without width
                      Fit{640, 480, 630, 0, 0, 0},         // panel without height
                      Fit{640, 480, 0, 0, 0, 0},
                      Fit{1, 1000, 630, 380, 0, 0}));      // a side that truncates to 0

// --- The wrapper ------------------------------------------------------------

class CameraCaptureTest : public ::testing::Test {
 protected:
  testsupport::TempDir folder;
  camtest::FakeCameras cameras;
};

TEST_F(CameraCaptureTest, HandsOutTheSourcesFramesInOrderThenNone) {
  cameras.Add(2, camtest::WriteFrameSequence(folder.path(), 3, 40, 30));
  CameraCapture capture(cameras.Opener());
  EXPECT_EQ(capture.QueryFrame(), nullptr) << "a wrapper without a camera has no frame";
  ASSERT_TRUE(capture.Open(2));
  for (int n = 0; n < 3; ++n) {
    const cv::Mat* frame = capture.QueryFrame();
    ASSERT_NE(frame, nullptr) << n;
    EXPECT_EQ(frame->type(), CV_8UC3);
    EXPECT_EQ(frame->at<cv::Vec3b>(7, 11), FramePixel(n, 11, 7)) << n;
    const std::unique_ptr<wxImage> image = BgrMatToWxImage(*frame);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetSize(), wxSize(40, 30));
    EXPECT_EQ(image->GetRed(11, 7), FramePixel(n, 11, 7)[2]);
  }
  EXPECT_EQ(capture.QueryFrame(), nullptr) << "the source has run out";
  capture.Release();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(capture.QueryFrame(), nullptr);
}

TEST_F(CameraCaptureTest, OpenKeepsTheOpenCameraAndAFailedOpenMayBeRepeated) {
  cameras.Add(0, camtest::WriteFrameSequence(folder.path(), 2, 16, 8));
  CameraCapture capture(cameras.Opener());
  EXPECT_FALSE(capture.Open(4));
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_FALSE(capture.Open(4));
  EXPECT_EQ(cameras.TimesAsked(4), 2);

  ASSERT_TRUE(capture.Open(0));
  ASSERT_NE(capture.QueryFrame(), nullptr);
  // Already open: no second camera, and the first goes on where it was.
  EXPECT_TRUE(capture.Open(0));
  EXPECT_TRUE(capture.Open(4));
  EXPECT_EQ(cameras.TimesAsked(0), 1);
  EXPECT_EQ(cameras.TimesAsked(4), 2);
  const cv::Mat* second = capture.QueryFrame();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->at<cv::Vec3b>(3, 5), FramePixel(1, 5, 3));

  // Released, it opens again from the start.
  capture.Release();
  ASSERT_TRUE(capture.Open(0));
  EXPECT_EQ(cameras.TimesAsked(0), 2);
  const cv::Mat* first = capture.QueryFrame();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->at<cv::Vec3b>(3, 5), FramePixel(0, 5, 3));
}

// Runs body with the process's stderr going to a file; returns what was
// written there.
template <typename Body>
std::string StderrOf(const std::string& file, Body body) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(target, 0);
  dup2(target, 2);
  close(target);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// These machines have no camera at all: the real device opens nothing,
// without a word from OpenCV on the terminal.
TEST_F(CameraCaptureTest, AMissingCameraFailsQuietly) {
  if (access("/dev/video0", F_OK) == 0) GTEST_SKIP() << "this machine has a camera";
  bool opened = true;
  const std::string said = StderrOf(folder.File("stderr.txt"), [&] {
    CameraCapture capture;
    opened = capture.Open(0);
    EXPECT_EQ(capture.QueryFrame(), nullptr);
  });
  EXPECT_FALSE(opened);
  EXPECT_EQ(said, "");
}

// --- Shutter sound ----------------------------------------------------------

// ALSA reads its configuration from ALSA_CONFIG_PATH when that is set: a
// default device that writes what it plays into a file stands in for a
// sound card; a configuration without a default device is a machine
// without one.
class ShutterSoundTest : public ::testing::Test {
 protected:
  ~ShutterSoundTest() override { unsetenv("ALSA_CONFIG_PATH"); }
  void UseConfiguration(const std::string& text) {
    const std::string path = folder.File("asound.conf");
    std::ofstream(path) << text;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
  }
  long RecordedBytes() const {
    std::ifstream in(recording(), std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
  }
  std::string recording() const { return folder.File("played.raw"); }
  testsupport::TempDir folder;
};

TEST_F(ShutterSoundTest, PlaysTheThemesShutterOnTheDefaultDeviceUnlessSoundsAreOff) {
  UseConfiguration("pcm.!default { type file slave.pcm { type null } file \"" + recording() +
                   "\" format \"raw\" }\n");
  EXPECT_FALSE(PlayShutterSound(EventSoundSettings{false, ""}));
  wxMilliSleep(300);
  EXPECT_EQ(RecordedBytes(), -1) << "event sounds are switched off";

  ASSERT_TRUE(PlayShutterSound(EventSoundSettings{true, "freedesktop"}));
  // The sound plays on after the call; it is complete once the file stops
  // growing.
  long previous = -1;
  for (int i = 0; i < 100; ++i) {
    wxMilliSleep(100);
    const long now = RecordedBytes();
    if (now > 0 && now == previous) break;
    previous = now;
  }
  // The theme's shutter lasts well over a tenth of a second: more than
  // 10000 bytes at any rate and sample format.
  EXPECT_GT(RecordedBytes(), 10000);
}

TEST_F(ShutterSoundTest, WithoutASoundDeviceNothingPlaysAndNothingIsSaid) {
  UseConfiguration("pcm.null { type null }\n");
  bool played = true;
  const std::string said = StderrOf(folder.File("stderr.txt"), [&] {
    played = PlayShutterSound(EventSoundSettings{true, ""});
  });
  EXPECT_FALSE(played);
  EXPECT_EQ(said, "");
}

}  // namespace
