// JPEG files decoded and encoded in bands against FreeImage's own reader and
// writer: the same bitmaps, with every attachment, and the same bytes.
#include "imagefiles/jpegbands.h"
#include "imagefiles/jpegencoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/imagedata.h"
#include "support/jpegfixtures.h"
#include "support/testsupport.h"

namespace {

struct Unload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;
using jpegfixtures::Bytes;
using jpegfixtures::CameraMarkers;
using jpegfixtures::JpegSpec;
using jpegfixtures::MakeJpeg;
using jpegfixtures::Spec;

// ---------------------------------------------------------------------------
// Comparing bitmaps with everything FreeImage keeps with them.

void ExpectSameTags(FIBITMAP* expected, FIBITMAP* actual, FREE_IMAGE_MDMODEL model) {
  ASSERT_EQ(FreeImage_GetMetadataCount(model, actual), FreeImage_GetMetadataCount(model, expected))
      << "model " << model;
  FITAG* tag = nullptr;
  FIMETADATA* search = FreeImage_FindFirstMetadata(model, expected, &tag);
  if (search == nullptr) return;
  do {
    FITAG* other = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(model, actual, FreeImage_GetTagKey(tag), &other))
        << FreeImage_GetTagKey(tag);
    EXPECT_EQ(FreeImage_GetTagType(other), FreeImage_GetTagType(tag)) << FreeImage_GetTagKey(tag);
    EXPECT_EQ(FreeImage_GetTagID(other), FreeImage_GetTagID(tag)) << FreeImage_GetTagKey(tag);
    EXPECT_EQ(FreeImage_GetTagCount(other), FreeImage_GetTagCount(tag)) << FreeImage_GetTagKey(tag);
    ASSERT_EQ(FreeImage_GetTagLength(other), FreeImage_GetTagLength(tag)) << FreeImage_GetTagKey(tag);
    EXPECT_EQ(
        std::memcmp(FreeImage_GetTagValue(other), FreeImage_GetTagValue(tag), FreeImage_GetTagLength(tag)), 0)
        << FreeImage_GetTagKey(tag);
  } while (FreeImage_FindNextMetadata(search, &tag));
  FreeImage_FindCloseMetadata(search);
}

void ExpectSameBitmap(FIBITMAP* expected, FIBITMAP* actual) {
  ASSERT_NE(actual, nullptr);
  ASSERT_EQ(FreeImage_GetWidth(actual), FreeImage_GetWidth(expected));
  ASSERT_EQ(FreeImage_GetHeight(actual), FreeImage_GetHeight(expected));
  ASSERT_EQ(FreeImage_GetBPP(actual), FreeImage_GetBPP(expected));
  EXPECT_EQ(FreeImage_GetImageType(actual), FreeImage_GetImageType(expected));
  EXPECT_EQ(FreeImage_GetRedMask(actual), FreeImage_GetRedMask(expected));
  EXPECT_EQ(FreeImage_GetGreenMask(actual), FreeImage_GetGreenMask(expected));
  EXPECT_EQ(FreeImage_GetBlueMask(actual), FreeImage_GetBlueMask(expected));
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(actual), FreeImage_GetDotsPerMeterX(expected));
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(actual), FreeImage_GetDotsPerMeterY(expected));
  EXPECT_EQ(FreeImage_HasPixels(actual), FreeImage_HasPixels(expected));
  const unsigned rowBytes = FreeImage_GetLine(expected);
  unsigned differentRows = 0, firstDifferent = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
    if (std::memcmp(FreeImage_GetScanLine(actual, static_cast<int>(y)),
                    FreeImage_GetScanLine(expected, static_cast<int>(y)), rowBytes) != 0) {
      if (differentRows++ == 0) firstDifferent = y;
    }
  }
  EXPECT_EQ(differentRows, 0u) << "first different row from the bottom: " << firstDifferent;
  const FIICCPROFILE* expectedProfile = FreeImage_GetICCProfile(expected);
  const FIICCPROFILE* actualProfile = FreeImage_GetICCProfile(actual);
  ASSERT_EQ(actualProfile->size, expectedProfile->size);
  EXPECT_EQ(actualProfile->flags, expectedProfile->flags);
  if (expectedProfile->size > 0) {
    EXPECT_EQ(std::memcmp(actualProfile->data, expectedProfile->data, expectedProfile->size), 0);
  }
  for (FREE_IMAGE_MDMODEL model :
       {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS, FIMD_EXIF_MAKERNOTE, FIMD_EXIF_INTEROP,
        FIMD_IPTC, FIMD_XMP, FIMD_GEOTIFF, FIMD_ANIMATION, FIMD_CUSTOM, FIMD_EXIF_RAW}) {
    ExpectSameTags(expected, actual, model);
  }
  FIBITMAP* expectedThumbnail = FreeImage_GetThumbnail(expected);
  FIBITMAP* actualThumbnail = FreeImage_GetThumbnail(actual);
  ASSERT_EQ(actualThumbnail != nullptr, expectedThumbnail != nullptr);
  if (expectedThumbnail != nullptr) ExpectSameBitmap(expectedThumbnail, actualThumbnail);
}

Bitmap FreeImageLoad(const Bytes& file, int flags = 0) {
  FIMEMORY* memory =
      FreeImage_OpenMemory(const_cast<std::uint8_t*>(file.data()), static_cast<DWORD>(file.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_JPEG, memory, flags));
  FreeImage_CloseMemory(memory);
  return bitmap;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The decoder's bitmap for each number of bands, against FreeImage's.
void ExpectDecodedAsFreeImage(const Bytes& file, bool takenOn, const char* name) {
  SCOPED_TRACE(name);
  const Bitmap expected = FreeImageLoad(file);
  ASSERT_TRUE(expected);
  for (unsigned bands : {1u, 2u, 3u, 8u, 200u}) {
    SCOPED_TRACE("bands " + std::to_string(bands));
    const Bitmap decoded(DecodeJpegInBands(file.data(), file.size(), bands));
    ASSERT_EQ(decoded != nullptr, takenOn);
    if (decoded) ExpectSameBitmap(expected.get(), decoded.get());
  }
}

constexpr int k444[3][2] = {{1, 1}, {1, 1}, {1, 1}};

}  // namespace

// Every sampling that the decoder takes on, at sizes that end in partial
// blocks and MCUs, with restart markers, optimised tables and low quality;
// and the kinds it leaves to FreeImage, which then must not come back.
TEST(JpegBandDecode, GivesFreeImagesBitmapForEveryKindOfFile) {
  std::vector<JpegSpec> specs;
  specs.push_back(Spec("4:2:0", 333, 250, {{2, 2}, {1, 1}, {1, 1}}));
  specs.push_back(Spec("4:2:2", 333, 251, {{2, 1}, {1, 1}, {1, 1}}));
  specs.push_back(Spec("4:4:0", 301, 257, {{1, 2}, {1, 1}, {1, 1}}));
  specs.push_back(Spec("4:4:4", 257, 199, k444));
  specs.push_back(Spec("one MCU row", 97, 9, {{2, 2}, {1, 1}, {1, 1}}));
  specs.push_back(Spec("one pixel", 1, 1, {{2, 2}, {1, 1}, {1, 1}}));
  JpegSpec restarts = Spec("4:2:0 restarts", 321, 211, {{2, 2}, {1, 1}, {1, 1}});
  restarts.restartRows = 1;
  specs.push_back(restarts);
  JpegSpec optimized = Spec("4:4:4 optimised q100", 201, 150, k444);
  optimized.optimize = true;
  optimized.quality = 100;
  specs.push_back(optimized);
  JpegSpec coarse = Spec("4:2:2 q5", 203, 130, {{2, 1}, {1, 1}, {1, 1}});
  coarse.quality = 5;
  specs.push_back(coarse);

  const struct {
    const char* name;
    JpegSpec spec;
  } others[] = {
      {"4:1:1", Spec("", 203, 101, {{4, 1}, {1, 1}, {1, 1}})},
      {"chroma apart", Spec("", 203, 101, {{2, 2}, {2, 1}, {1, 1}})},
      {"RGB", Spec("", 203, 101, k444)},
      {"grey", Spec("", 203, 101, k444)},
      {"CMYK", Spec("", 203, 101, k444)},
      {"progressive", Spec("", 203, 101, {{2, 2}, {1, 1}, {1, 1}})},
      {"arithmetic", Spec("", 203, 101, {{2, 2}, {1, 1}, {1, 1}})},
  };
  for (const auto& other : others) {
    JpegSpec spec = other.spec;
    spec.name = other.name;
    spec.takenOn = false;
    const std::string kind = other.name;
    if (kind == "RGB") spec.space = JCS_RGB;
    if (kind == "grey") spec.space = JCS_GRAYSCALE;
    if (kind == "CMYK") spec.space = JCS_CMYK;
    spec.progressive = kind == "progressive";
    spec.arithmetic = kind == "arithmetic";
    specs.push_back(spec);
  }
  for (const JpegSpec& spec : specs) ExpectDecodedAsFreeImage(MakeJpeg(spec), spec.takenOn, spec.name);
}

// Files from other encoders (libjxl's test photographs, 2268x1512): their
// samplings, restart markers and scan layouts.
TEST(JpegBandDecode, GivesFreeImagesBitmapForOtherEncodersFiles) {
  const struct {
    const char* file;
    bool takenOn;
  } files[] = {
      {"flower.png.im_q85_420.jpg", true},
      {"flower.png.im_q85_422.jpg", true},
      {"flower.png.im_q85_440.jpg", true},
      {"flower.png.im_q85_444_1x2.jpg", false},
      {"flower.png.im_q85_420_R13B.jpg", true},
      {"flower.png.im_q85_asymmetric.jpg", false},
      {"flower.png.im_q85_luma_subsample.jpg", false},
      {"flower.png.im_q85_420_progr.jpg", false},
      {"flower.png.im_q85_rgb.jpg", false},
      {"flower.png.im_q85_gray.jpg", false},
      {"flower_small.q85_420_non_interleaved.jpg", false},
      {"flower_small.q85_444_partially_interleaved.jpg", false},
  };
  for (const auto& entry : files) {
    const Bytes file = ReadFile(testsupport::PhotoPath(std::string("jxl/flower/") + entry.file));
    ASSERT_FALSE(file.empty()) << entry.file;
    ExpectDecodedAsFreeImage(file, entry.takenOn, entry.file);
  }
}

// The metadata, ICC profile, resolution and thumbnail come from FreeImage's
// header-only load: they must be those of its whole load. The orientation
// says "turned", which FreeImage's reader leaves as it is.
TEST(JpegBandDecode, KeepsWhatFreeImageAttaches) {
  const Bytes file = MakeJpeg(Spec("camera", 640, 480, {{2, 2}, {1, 1}, {1, 1}}), CameraMarkers());
  const Bitmap expected = FreeImageLoad(file);
  ASSERT_TRUE(expected);
  // The fixture carries what it should, as FreeImage reads it.
  EXPECT_NE(FreeImage_GetThumbnail(expected.get()), nullptr);
  EXPECT_EQ(FreeImage_GetICCProfile(expected.get())->size, 256);
  EXPECT_GE(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, expected.get()), 3u);
  EXPECT_GE(FreeImage_GetMetadataCount(FIMD_EXIF_EXIF, expected.get()), 1u);
  EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_XMP, expected.get()), 1u);
  EXPECT_GE(FreeImage_GetMetadataCount(FIMD_IPTC, expected.get()), 1u);
  EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, expected.get()), 1u);
  EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_RAW, expected.get()), 1u);
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(expected.get()), 11811u);
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(expected.get()), 9449u);
  ExpectDecodedAsFreeImage(file, true, "camera");
}

// Damaged files: libjpeg warns where it notices and goes on, and FreeImage
// keeps what it got. The band decoder gives up at the first warning (a cut
// file, a marker inside the data, zeros that leave bytes over at the end),
// and the loader then gives FreeImage's bitmap.
TEST(JpegBandDecode, LeavesDamagedFilesToFreeImage) {
  testsupport::TempDir dir;
  const Bytes whole = MakeJpeg(Spec("4:2:0", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}}));
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
  Bytes marker = whole;
  for (std::size_t at = whole.size() / 2; at < whole.size() / 2 + 64; ++at) marker[at] = 0xFF;
  Bytes zeroed = whole;
  std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3),
            zeroed.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3 + 4096), std::uint8_t(0));
  const struct {
    const char* name;
    const Bytes& file;
  } cases[] = {{"cut", cut}, {"a marker inside", marker}, {"zeroed", zeroed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".jpg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    const Bitmap expected(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
    ASSERT_TRUE(expected);
    for (unsigned bands : {1u, 4u}) EXPECT_EQ(Bitmap(DecodeJpegInBands(c.file.data(), c.file.size(), bands)), nullptr);
    const Bitmap loaded(LoadFreeImageBitmap(path.c_str(), 0));
    ExpectSameBitmap(expected.get(), loaded.get());
  }
}

// Fill bytes and a stuffed zero inside the data are damage that libjpeg-
// turbo reads without a warning, and decodes differently with more of the
// file at hand at once than FreeImage's reader hands it. Wherever they are,
// the decoder gives FreeImage's pixels, or leaves the file to FreeImage.
TEST(JpegBandDecode, DecodesDamageWithoutWarningAsFreeImage) {
  const Bytes whole = MakeJpeg(Spec("4:2:0", 600, 400, {{2, 2}, {1, 1}, {1, 1}}));
  std::size_t scan = 0;
  while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
  const std::size_t data = scan + 14;  // past the scan's header
  const std::uint8_t fill[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x29};
  constexpr int kPlaces = 24;
  unsigned decoded = 0;
  for (int place = 1; place <= kPlaces; ++place) {
    std::size_t at = data + (whole.size() - 2 - data) * std::size_t(place) / (kPlaces + 1);
    while (whole[at - 1] == 0xFF || whole[at] == 0xFF) ++at;  // not inside a stuffed byte
    SCOPED_TRACE("inserted at " + std::to_string(at));
    Bytes damaged = whole;
    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), std::begin(fill), std::end(fill));
    const Bitmap expected = FreeImageLoad(damaged);
    ASSERT_TRUE(expected);
    for (unsigned bands : {1u, 4u}) {
      const Bitmap bitmap(DecodeJpegInBands(damaged.data(), damaged.size(), bands));
      if (!bitmap) continue;
      ++decoded;
      ExpectSameBitmap(expected.get(), bitmap.get());
    }
  }
  // Some of these files decode without any warning at all.
  EXPECT_GT(decoded, 0u);
}

// A second scan after the last row (what a fuzzer made of a seed) is an
// error that libjpeg reports only when it reads on to the end of the file:
// FreeImage refuses the file, and so must the bands, however many.
TEST(JpegBandDecode, RefusesWhatFollowsTheScanWhereFreeImageDoes) {
  testsupport::TempDir dir;
  const Bytes whole = MakeJpeg(Spec("4:2:0", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}}));
  std::size_t scan = 0;
  while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 1, whole.size());
  Bytes twice(whole.begin(), whole.end() - 2);  // without the end marker
  twice.insert(twice.end(), whole.begin() + static_cast<std::ptrdiff_t>(scan), whole.end());
  const std::string path = dir.File("two scans.jpg");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(twice.data()), static_cast<std::streamsize>(twice.size()));
  ASSERT_EQ(Bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0)), nullptr);
  for (unsigned bands : {1u, 4u}) {
    SCOPED_TRACE(bands);
    EXPECT_EQ(Bitmap(DecodeJpegInBands(twice.data(), twice.size(), bands)), nullptr);
  }
}

// Bitmaps written with a quality: the bytes of FreeImage's writer, for every
// number of bands, at sizes that end in partial blocks and MCUs, at the
// extremes of quality, with a camera's attachments and the program's tags.
TEST(JpegBandEncode, WritesFreeImagesBytes) {
  const Bitmap camera =
      FreeImageLoad(MakeJpeg(Spec("camera", 333, 250, {{2, 2}, {1, 1}, {1, 1}}), CameraMarkers()));
  ASSERT_TRUE(camera);
  ASSERT_NE(FreeImage_GetThumbnail(camera.get()), nullptr);
  const Bitmap tagged(FreeImage_Clone(camera.get()));
  WriteImageMetadata(tagged.get());
  const Bitmap plain = FreeImageLoad(MakeJpeg(Spec("plain", 1001, 77, k444)));
  const Bitmap narrow = FreeImageLoad(MakeJpeg(Spec("narrow", 1, 40, k444)));
  const Bitmap low = FreeImageLoad(MakeJpeg(Spec("low", 129, 17, k444)));
  const Bitmap row = FreeImageLoad(MakeJpeg(Spec("row", 50, 1, k444)));
  ASSERT_TRUE(plain && narrow && low && row);
  const struct {
    const char* name;
    FIBITMAP* bitmap;
    int quality;
  } cases[] = {
      {"camera q90", camera.get(), 90}, {"tagged q90", tagged.get(), 90}, {"tagged q100", tagged.get(), 100},
      {"plain q1", plain.get(), 1},     {"plain q50", plain.get(), 50},   {"plain q75", plain.get(), 75},
      {"plain q95", plain.get(), 95},   {"plain q100", plain.get(), 100}, {"narrow q90", narrow.get(), 90},
      {"low q92", low.get(), 92},       {"row q90", row.get(), 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes expected = jpegfixtures::FreeImageJpegBytes(c.bitmap, c.quality);
    ASSERT_FALSE(expected.empty());
    Bytes encoded = {0xAB};  // appended to
    ASSERT_TRUE(EncodeJpeg(c.bitmap, c.quality, &encoded));
    ASSERT_EQ(encoded.size(), expected.size() + 1);
    EXPECT_EQ(encoded[0], 0xAB);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), encoded.begin() + 1));
  }
}

// What the band encoder does not take on, for FreeImage's writer to do.
TEST(JpegBandEncode, LeavesOtherBitmapsAndQualitiesToFreeImage) {
  const Bitmap rgb(FreeImage_Allocate(64, 48, 24));
  const Bitmap rgba(FreeImage_Allocate(64, 48, 32));
  const Bitmap grey(FreeImage_Allocate(64, 48, 8));
  const Bitmap header = FreeImageLoad(MakeJpeg(Spec("header", 64, 48, k444)), FIF_LOAD_NOPIXELS);
  const Bitmap wide(FreeImage_Allocate(65501, 1, 24));
  ASSERT_TRUE(rgb && rgba && grey && header && wide);
  const struct {
    const char* name;
    FIBITMAP* bitmap;
    int quality;
  } cases[] = {{"32 bits", rgba.get(), 90},
               {"8 bits", grey.get(), 90},
               {"no pixels", header.get(), 90},
               {"wider than JPEG", wide.get(), 90},
               {"quality 0", rgb.get(), 0},
               {"quality 101", rgb.get(), 101},
               {"flags beyond quality", rgb.get(), 90 | JPEG_PROGRESSIVE}};
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_FALSE(EncodeJpeg(c.bitmap, c.quality, &out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
}
