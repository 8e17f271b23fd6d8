// A camera's large JPEG through the command-line tool and through "Filter
// all images": the bytes written are those of FreeImage's own reader, the
// filter on a copy of the pixels, and FreeImage's own writer, although both
// read and write JPEG with the program's own codec (jpegcodec.h) and filter
// in the decoded bitmap.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "filters/filterallfiles.h"
#include "filters/filterjobs.h"
#include "imagefiles/imagedata.h"
#include "support/jpegfixtures.h"
#include "support/runprocess.h"
#include "support/testsupport.h"

namespace {

using jpegfixtures::Bytes;

struct Unload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// FreeImage's reader, the filter and colour adjustments on an RGB copy, the
// program's tags, FreeImage's writer.
Bytes FreeImagesOwnJob(const std::string& path, const FilterSettings& settings, int quality) {
  const Bitmap bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
  if (!bitmap || FreeImage_GetBPP(bitmap.get()) != 24) return {};
  const unsigned width = FreeImage_GetWidth(bitmap.get());
  const unsigned height = FreeImage_GetHeight(bitmap.get());
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(height - 1 - y));
    for (unsigned x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
      p[0] = line[3 * x + FI_RGBA_RED];
      p[1] = line[3 * x + FI_RGBA_GREEN];
      p[2] = line[3 * x + FI_RGBA_BLUE];
    }
  }
  const RgbBuffer filtered =
      FilterAndAdjust(FilterType::Standard, rgb.data(), width, height, settings, nullptr);
  if (!filtered) return {};
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(height - 1 - y));
    for (unsigned x = 0; x < width; ++x) {
      const std::uint8_t* p = filtered.get() + (std::size_t(y) * width + x) * 3;
      line[3 * x + FI_RGBA_RED] = p[0];
      line[3 * x + FI_RGBA_GREEN] = p[1];
      line[3 * x + FI_RGBA_BLUE] = p[2];
    }
  }
  WriteImageMetadata(bitmap.get());
  return jpegfixtures::FreeImageJpegBytes(bitmap.get(), quality);
}

}  // namespace

TEST(LargeJpegJob, ToolAndFilterAllImagesWriteTheBytesOfFreeImagesOwnJob) {
  // 2.2 megapixels, 4:2:0 at quality 92, with a camera's markers and a
  // thumbnail.
  constexpr unsigned kWidth = 1800, kHeight = 1200;
  testsupport::TempDir dir;
  jpegfixtures::JpegSpec spec = jpegfixtures::Spec("camera", kWidth, kHeight, {{2, 2}, {1, 1}, {1, 1}});
  spec.quality = 92;
  const Bytes file = jpegfixtures::MakeJpeg(spec, jpegfixtures::CameraMarkers());
  const std::string input = dir.File("photo.jpg");
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  // The tool's defaults.
  FilterSettings defaults;
  defaults.SetAllNoiseLevels(15);
  defaults.SetAllReductionAmounts(80);
  const std::string toolOutput = dir.File("tool.jpg");
  const auto run = testsupport::RunCli({"--quiet", input, toolOutput});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Bytes toolExpected = FreeImagesOwnJob(input, defaults, 90);
  ASSERT_FALSE(toolExpected.empty());
  EXPECT_TRUE(ReadFile(toolOutput) == toolExpected) << "the tool's output differs";

  FilterSettings settings;
  settings.SetAllNoiseLevels(40);
  settings.SetAllReductionAmounts(70);
  ProgressSink sink;
  const FilterAllFilesSummary summary = FilterAllFiles({input}, settings, sink);
  ASSERT_EQ(summary.written.size(), 1u);
  const Bytes allExpected = FreeImagesOwnJob(input, settings, kFilteredCopyQuality);
  ASSERT_FALSE(allExpected.empty());
  EXPECT_TRUE(ReadFile(summary.written[0]) == allExpected) << "the filtered copy differs";
}
