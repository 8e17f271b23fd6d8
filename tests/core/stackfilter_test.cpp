/*
 * Checks that several image files are averaged sample by sample into one RGB picture, with the
 * fraction of each mean dropped. The helpers write small pictures with known samples into a
 * temporary folder, Stack runs StackImageFiles on their paths, and Pixels copies the result out
 * for comparison with a mean that the test works out itself. A recording sink is passed where the
 * progress matters. A run that fails must return no pixels and still end its progress with 100. A
 * result refers to a bad file by its index, so DescribeStackFailure needs the same list of paths
 * that was stacked.
 */
#include "filters/stackfilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imagefiles/freeimage.h"
#include "support/testsupport.h"

using testsupport::RgbImage;

namespace {

// Lets unique_ptr release the bitmap through FreeImage, also when a failed ASSERT leaves a helper
// early.
struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Writes image as a bitmap of bpp bits (24 or 32; 32 gets a varying alpha)
// in the given format. The file's rows are bottom-up, as FreeImage keeps
// them; the image's are top-down.
void WriteRgb(const std::string& path, const RgbImage& image, FREE_IMAGE_FORMAT format,
              unsigned bpp = 24) {
  BitmapPtr bitmap(FreeImage_Allocate(image.width, image.height, bpp, FI_RGBA_RED_MASK,
                                      FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  // ASSERT returns from this helper only, which is why it is void; the calling test goes on with
  // its next statement.
  ASSERT_TRUE(bitmap);
  for (unsigned y = 0; y < image.height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(image.height - 1 - y));
    for (unsigned x = 0; x < image.width; ++x, line += bpp / 8) {
      const std::uint8_t* rgb = image.data() + (std::size_t(y) * image.width + x) * 3;
      // The byte order within a pixel depends on the platform, so the channels are placed through
      // FreeImage's own offsets.
      line[FI_RGBA_RED] = rgb[0];
      line[FI_RGBA_GREEN] = rgb[1];
      line[FI_RGBA_BLUE] = rgb[2];
      // Gives 40, 90, 140 and 190 over four columns. The alpha is never fully opaque, so blending
      // it into the colours would change the result.
      if (bpp == 32) line[FI_RGBA_ALPHA] = static_cast<BYTE>(40 + 50 * x);
    }
  }
  ASSERT_TRUE(FreeImage_Save(format, bitmap.get(), path.c_str(), 0)) << path;
}

// Writes a palettised bitmap of bpp bits (4 or 8) whose pixel (x, y) is
// palette index indices[y * width + x].
void WritePalettised(const std::string& path, unsigned width, unsigned height,
                     const std::vector<BYTE>& indices, const std::vector<RGBQUAD>& palette,
                     unsigned bpp, FREE_IMAGE_FORMAT format) {
  BitmapPtr bitmap(FreeImage_Allocate(width, height, bpp));
  ASSERT_TRUE(bitmap);
  RGBQUAD* table = FreeImage_GetPalette(bitmap.get());
  ASSERT_NE(table, nullptr);
  // The palette must not have more entries than the bitmap's table, 16 at 4 bits and 256 at 8.
  // With a shorter one the remaining entries are simply not used by the indices.
  for (std::size_t i = 0; i < palette.size(); ++i) table[i] = palette[i];
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Copied to a variable because FreeImage_SetPixelIndex takes a pointer to non-const data.
      BYTE index = indices[std::size_t(y) * width + x];
      // The call also handles 4-bit bitmaps, where two pixels share a byte; the row is turned over
      // as in WriteRgb.
      ASSERT_TRUE(FreeImage_SetPixelIndex(bitmap.get(), x, height - 1 - y, &index));
    }
  }
  ASSERT_TRUE(FreeImage_Save(format, bitmap.get(), path.c_str(), 0)) << path;
}

RgbImage Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return testsupport::Uniform(1, 1, r, g, b);
}

// A test pattern whose every sample tells its place: red grows to the right,
// green downwards.
RgbImage Gradient(unsigned width, unsigned height, std::uint8_t blue) {
  RgbImage image = testsupport::Uniform(width, height, 0, 0, blue);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint8_t* p = image.data() + (std::size_t(y) * width + x) * 3;
      // Red stays distinct for up to 13 columns (20 * 12 + 1 = 241) and green for up to 9 rows (30
      // * 8 + 2 = 242); beyond that the casts wrap. The pictures made here are smaller.
      p[0] = static_cast<std::uint8_t>(20 * x + 1);
      p[1] = static_cast<std::uint8_t>(30 * y + 2);
    }
  }
  return image;
}

// Without a sink StackImageFiles gets a null reporter, so these calls also cover a run that nobody
// watches.
StackResult Stack(const std::vector<std::string>& paths, testsupport::RecordingSink* sink = nullptr) {
  ProgressReporter reporter(sink);
  return StackImageFiles(paths, sink != nullptr ? &reporter : nullptr);
}

// A failed run has no pixels and gives an empty vector, so a comparison fails instead of reading
// through a null pointer.
std::vector<std::uint8_t> Pixels(const StackResult& result) {
  if (!result.pixels) return {};
  return std::vector<std::uint8_t>(
      result.pixels.get(), result.pixels.get() + PixelCount(result.width, result.height) * 3);
}

}  // namespace

TEST(StackFilter, EachMeanDropsItsFraction) {
  struct Case {
    std::vector<RgbImage> images;
    std::vector<std::uint8_t> mean;
  };
  // The first case gives 21 / 2 = 10, 41 / 2 = 20 and 62 / 2 = 31. In the last one green adds up
  // to 1019, and 1019 / 4 = 254.75 becomes 254, while blue gives 3 / 4 = 0; rounding to nearest
  // would give 255 and 1.
  const Case cases[] = {
      {{Pixel(10, 20, 30), Pixel(11, 21, 32)}, {10, 20, 31}},
      {{Pixel(1, 2, 3), Pixel(2, 3, 4), Pixel(4, 5, 6)}, {2, 3, 4}},  // 7/3, 10/3, 13/3
      {{Pixel(255, 255, 0), Pixel(255, 254, 1), Pixel(255, 255, 1), Pixel(255, 255, 1)},
       {255, 254, 0}},  // sums far above one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.images.size() << " images");
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    for (const RgbImage& image : c.images) {
      // The number is taken before the path is added, so the files are named image0.png,
      // image1.png and so on in the order of stacking.
      paths.push_back(dir.File("image" + std::to_string(paths.size()) + ".png"));
      WriteRgb(paths.back(), image, FIF_PNG);
    }
    const StackResult result = Stack(paths);
    ASSERT_EQ(result.outcome, StackOutcome::Averaged);
    EXPECT_EQ(result.width, 1u);
    EXPECT_EQ(result.height, 1u);
    EXPECT_EQ(Pixels(result), c.mean);
  }
}

TEST(StackFilter, RowsComeOutTopDownAndProgressFollowsThem) {
  testsupport::TempDir dir;
  // The two pictures differ only in blue, and the mean of 40 and 60 is 50. Red and green keep
  // their gradients, so a row or column out of place changes them.
  const RgbImage first = Gradient(5, 3, 40);
  const RgbImage second = Gradient(5, 3, 60);
  const std::vector<std::string> paths = {dir.File("a.bmp"), dir.File("b.png")};
  WriteRgb(paths[0], first, FIF_BMP);
  WriteRgb(paths[1], second, FIF_PNG);

  testsupport::RecordingSink sink;
  const StackResult result = Stack(paths, &sink);
  ASSERT_EQ(result.outcome, StackOutcome::Averaged);
  EXPECT_EQ(result.width, 5u);
  EXPECT_EQ(result.height, 3u);
  RgbImage expected = first;
  // Starts at 2 and steps by 3 to reach only the blue samples.
  for (std::size_t i = 2; i < expected.pixels.size(); i += 3) expected.pixels[i] = 50;
  EXPECT_EQ(Pixels(result), expected.pixels);
  // Progress goes by rows and not by files: for three rows 0, 33 and 66, then a closing 100.
  EXPECT_EQ(sink.reports(), (std::vector<int>{0, 33, 66, 100}));
}

TEST(StackFilter, OneFileIsCopied) {
  testsupport::TempDir dir;
  // The noise gives samples without a pattern. PNG stores them without loss, so the mean of one
  // file must equal them exactly.
  const RgbImage image = testsupport::AddGaussianNoise(Gradient(7, 4, 128), 30.0);
  const std::string path = dir.File("only.png");
  WriteRgb(path, image, FIF_PNG);
  testsupport::RecordingSink sink;
  const StackResult result = Stack({path}, &sink);
  ASSERT_EQ(result.outcome, StackOutcome::Averaged);
  EXPECT_EQ(Pixels(result), image.pixels);
  // Four rows give steps of 25, although there is only one file.
  EXPECT_EQ(sink.reports(), (std::vector<int>{0, 25, 50, 75, 100}));
}

// An empty list is an outcome of its own, not an average of nothing, so there is no division by a
// count of 0. The sink still gets its 100.
TEST(StackFilter, AnEmptyListWritesNothingAndReportsHundred) {
  testsupport::RecordingSink sink;
  const StackResult result = Stack({}, &sink);
  EXPECT_EQ(result.outcome, StackOutcome::NoImages);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_FALSE(result.pixels);
  EXPECT_EQ(sink.reports(), (std::vector<int>{100}));
}

TEST(StackFilter, AFileOfAnotherSizeEndsTheRunAndIsNamed) {
  struct Case {
    std::vector<std::pair<unsigned, unsigned>> sizes;
    std::size_t mismatched;
  };
  const Case cases[] = {
      {{{4, 3}, {4, 2}}, 1},          // only the height differs
      {{{4, 3}, {4, 3}, {5, 3}}, 2},  // only the width differs
      {{{4, 3}, {3, 4}, {6, 6}}, 1},  // the first mismatch is the one reported
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mismatch at " << c.mismatched);
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    for (const auto& [width, height] : c.sizes) {
      paths.push_back(dir.File("image" + std::to_string(paths.size()) + ".png"));
      WriteRgb(paths.back(), Gradient(width, height, 9), FIF_PNG);
    }
    testsupport::RecordingSink sink;
    const StackResult result = Stack(paths, &sink);
    EXPECT_EQ(result.outcome, StackOutcome::SizeMismatch);
    EXPECT_FALSE(result.pixels);
    // The index points into the list of paths and counts from 0. In the third case both later
    // files differ, and the earlier one is named.
    EXPECT_EQ(result.fileIndex, c.mismatched);
    // width and height hold the size of the first image, which the others are measured against;
    // the size of the offending file is in fileWidth and fileHeight.
    EXPECT_EQ(result.width, 4u);
    EXPECT_EQ(result.height, 3u);
    EXPECT_EQ(result.fileWidth, c.sizes[c.mismatched].first);
    EXPECT_EQ(result.fileHeight, c.sizes[c.mismatched].second);
    // No row progress comes before the 100, so even a mismatch in the third file has to be found
    // before the first row is reported.
    EXPECT_EQ(sink.reports(), (std::vector<int>{100}));
    const std::string text = DescribeStackFailure(result, paths);
    EXPECT_NE(text.find(paths[c.mismatched]), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(result.fileWidth) + "x" + std::to_string(result.fileHeight)),
              std::string::npos)
        << text;
  }
}

TEST(StackFilter, AFileThatCannotBeReadEndsTheRunAndIsNamed) {
  testsupport::TempDir dir;
  const std::string good = dir.File("good.png");
  WriteRgb(good, Gradient(3, 3, 1), FIF_PNG);
  // The name promises a PNG but the contents are plain text, so the extension alone must not be
  // taken as proof of an image.
  const std::string text = dir.File("notes.png");
  {
    std::FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image", file);
    std::fclose(file);
  }
  const std::string empty = dir.File("empty.png");
  // Opening for writing and closing at once leaves a file of zero bytes.
  std::fclose(std::fopen(empty.c_str(), "w"));
  const std::string missing = dir.File("missing.png");
  const std::string folder = dir.File("folder.png");
  // A folder with an image's name exists and can be looked up, yet it holds no image data.
  std::filesystem::create_directory(folder);

  struct Case {
    std::vector<std::string> paths;
    std::size_t failed;
  };
  // The bad file stands first, in the middle of the checks or last; in the case with two good
  // files before it, the index must be 2.
  const Case cases[] = {
      {{missing, good}, 0}, {{good, missing}, 1}, {{good, good, text}, 2},
      {{good, empty}, 1},   {{folder, good}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.paths[c.failed]);
    testsupport::RecordingSink sink;
    const StackResult result = Stack(c.paths, &sink);
    EXPECT_EQ(result.outcome, StackOutcome::UnreadableFile);
    EXPECT_FALSE(result.pixels);
    EXPECT_EQ(result.fileIndex, c.failed);
    EXPECT_EQ(sink.reports(), (std::vector<int>{100}));
    EXPECT_NE(DescribeStackFailure(result, c.paths).find(c.paths[c.failed]), std::string::npos);
  }
}

TEST(StackFilter, GreyscalePalettisedAndAlphaFilesAverageByTheirColours) {
  // Every file shows the same 4x2 picture of palette colours; each is
  // averaged with a 24-bit partner.
  const unsigned width = 4, height = 2;
  std::vector<RGBQUAD> colours(16), greys(256);
  for (unsigned i = 0; i < colours.size(); ++i) {
    colours[i].rgbRed = static_cast<BYTE>(200 - 11 * i);
    // For entry 15 this is 17 * 15 + 3 = 258, which the cast wraps to 2. The expected picture is
    // taken from the same table, so file and expectation agree.
    colours[i].rgbGreen = static_cast<BYTE>(17 * i + 3);
    colours[i].rgbBlue = static_cast<BYTE>(i % 2 ? 250 : 5 * i);
    colours[i].rgbReserved = 0;
  }
  // A linear ramp makes FreeImage write a true greyscale file.
  for (unsigned i = 0; i < greys.size(); ++i) {
    greys[i].rgbRed = greys[i].rgbGreen = greys[i].rgbBlue = static_cast<BYTE>(i);
    greys[i].rgbReserved = 0;
  }
  // The indices reach 15, the highest that fits into 4 bits, so the same list serves the 4-bit and
  // the 8-bit file. The grey list below includes both ends, 0 and 255.
  const std::vector<BYTE> colourIndices = {0, 1, 2, 3, 15, 14, 13, 12};
  const std::vector<BYTE> greyIndices = {0, 30, 60, 90, 255, 201, 7, 128};

  // Looks up each index in the palette and so gives the colours that a viewer would see, top row
  // first; averaging the indices themselves would not match them.
  auto picture = [&](const std::vector<BYTE>& indices, const std::vector<RGBQUAD>& palette) {
    RgbImage image = testsupport::Uniform(width, height, 0, 0, 0);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      image.pixels[3 * i] = palette[indices[i]].rgbRed;
      image.pixels[3 * i + 1] = palette[indices[i]].rgbGreen;
      image.pixels[3 * i + 2] = palette[indices[i]].rgbBlue;
    }
    return image;
  };

  // Pairs the function that writes the file in its own format with the colours the file must be
  // read as.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    RgbImage shown;
  };
  const RgbImage colourPicture = picture(colourIndices, colours);
  const RgbImage greyPicture = picture(greyIndices, greys);
  const Case cases[] = {
      {"grey8.png",
       [&](const std::string& path) {
         WritePalettised(path, width, height, greyIndices, greys, 8, FIF_PNG);
       },
       greyPicture},
      {"palette8.png",
       [&](const std::string& path) {
         WritePalettised(path, width, height, colourIndices, colours, 8, FIF_PNG);
       },
       colourPicture},
      {"palette4.bmp",
       [&](const std::string& path) {
         WritePalettised(path, width, height, colourIndices, colours, 4, FIF_BMP);
       },
       colourPicture},
      {"rgba32.png", [&](const std::string& path) { WriteRgb(path, colourPicture, FIF_PNG, 32); },
       colourPicture},
  };
  const RgbImage partner = Gradient(width, height, 77);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.File(c.name);
    const std::string partnerPath = dir.File("partner.bmp");
    c.write(path);
    WriteRgb(partnerPath, partner, FIF_BMP);
    // Both orders are tried because the first file also sets the size, and its pixel format must
    // not decide how the next one is read.
    for (const bool partnerFirst : {false, true}) {
      const StackResult result =
          partnerFirst ? Stack({partnerPath, path}) : Stack({path, partnerPath});
      ASSERT_EQ(result.outcome, StackOutcome::Averaged);
      std::vector<std::uint8_t> expected(partner.pixels.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // The bytes are added as ints, so the sum cannot wrap. At the first pixel of the grey
        // file, 0 with the partner's 1, 2 and 77 gives 0, 1 and 38.
        expected[i] = static_cast<std::uint8_t>((c.shown.pixels[i] + partner.pixels[i]) / 2);
      }
      EXPECT_EQ(Pixels(result), expected) << (partnerFirst ? "partner first" : "partner second");
    }
  }
}

TEST(StackFilter, EightNoisyExposuresGainAboutNineDecibels) {
  const RgbImage photo = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  ASSERT_GT(photo.width, 0u);
  const RgbImage clean = testsupport::Crop(photo, 900, 500, 64, 64);
  testsupport::TempDir dir;
  std::vector<std::string> paths;
  double single = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    // Each exposure has its own seed. The same noise in every file would survive the averaging and
    // bring no gain.
    const RgbImage noisy = testsupport::AddGaussianNoise(clean, 12.0, seed);
    // Adds an eighth of each value, so after the loop single is the mean quality of one exposure.
    single += testsupport::Psnr(clean, noisy) / 8;
    paths.push_back(dir.File("exposure" + std::to_string(seed) + ".png"));
    WriteRgb(paths.back(), noisy, FIF_PNG);
  }
  const StackResult result = Stack(paths);
  ASSERT_EQ(result.outcome, StackOutcome::Averaged);
  const double stacked = testsupport::Psnr(clean, result.pixels.get());
  // sqrt(8) less noise is 9 dB; the dropped fractions cost a little of it.
  EXPECT_GT(stacked - single, 7.5) << single << " dB -> " << stacked << " dB";
  // Averaging eight independent exposures gains about 10 * log10(8) = 9.03 dB, so a clearly higher
  // figure would point to the noise or the measurement and not to better stacking.
  EXPECT_LT(stacked - single, 9.5) << single << " dB -> " << stacked << " dB";
}

TEST(StackFilter, DescribesEveryFailureAndNothingForASuccess) {
  const std::vector<std::string> paths = {"first.jpg", "second.jpg"};
  StackResult result;
  // A fresh StackResult starts as NoImages, so an untouched result never passes for a success, and
  // its text needs no path.
  EXPECT_EQ(DescribeStackFailure(result, {}), "no images to average");
  result.outcome = StackOutcome::OutOfMemory;
  EXPECT_FALSE(DescribeStackFailure(result, paths).empty());
  result.outcome = StackOutcome::SizeMismatch;
  result.fileIndex = 1;
  result.width = 640;
  result.height = 480;
  // The sizes are each other's reverse, so a text that swaps width and height or the two images
  // would not match.
  result.fileWidth = 480;
  result.fileHeight = 640;
  EXPECT_EQ(DescribeStackFailure(result, paths),
            "\"second.jpg\" is 480x640 but the first image is 640x480; all images must be of the "
            "same size");
  // The index and sizes from the mismatch are still set; the outcome alone decides that there is
  // nothing to describe.
  result.outcome = StackOutcome::Averaged;
  EXPECT_EQ(DescribeStackFailure(result, paths), "");
}
