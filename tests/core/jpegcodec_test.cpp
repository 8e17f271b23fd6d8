// JPEG files read and written by the program's codec against FreeImage's
// own reader and writer: the same bitmaps, with every attachment, and the
// same bytes.
#include "imagefiles/jpegcodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/imagedata.h"
#include "imagefiles/readoutcome.h"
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
  for (unsigned y = 0; FreeImage_HasPixels(expected) && y < FreeImage_GetHeight(expected); ++y) {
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

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The decoder's bitmap of the file against FreeImage's.
void ExpectDecodedAsFreeImage(const std::string& path, bool takenOn, const char* name) {
  SCOPED_TRACE(name);
  const Bitmap expected(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
  ASSERT_TRUE(expected);
  const Bitmap decoded(DecodeJpeg(path.c_str()));
  ASSERT_EQ(decoded != nullptr, takenOn);
  if (decoded) ExpectSameBitmap(expected.get(), decoded.get());
}

void ExpectDecodedAsFreeImage(const Bytes& file, bool takenOn, const char* name) {
  testsupport::TempDir dir;
  const std::string path = dir.File("file.jpg");
  WriteFile(path, file);
  ExpectDecodedAsFreeImage(path, takenOn, name);
}

// Where the entropy-coded data of a file starts.
std::size_t ScanData(const Bytes& file) {
  std::size_t scan = 0;
  while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  return scan + 2 + ((std::size_t(file[scan + 2]) << 8) | file[scan + 3]);
}

constexpr int k444[3][2] = {{1, 1}, {1, 1}, {1, 1}};

}  // namespace

// Every sampling, at sizes that end in partial blocks and MCUs, with restart
// markers, optimised tables, low quality, RGB, progressive and arithmetic
// coding; and greyscale and CMYK files, which FreeImage makes other bitmaps
// of and the decoder leaves to it.
TEST(JpegDecode, GivesFreeImagesBitmapForEveryKindOfFile) {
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

  specs.push_back(Spec("4:1:1", 203, 101, {{4, 1}, {1, 1}, {1, 1}}));
  specs.push_back(Spec("chroma apart", 203, 101, {{2, 2}, {2, 1}, {1, 1}}));
  JpegSpec rgb = Spec("RGB", 203, 101, k444);
  rgb.space = JCS_RGB;
  specs.push_back(rgb);
  JpegSpec progressive = Spec("progressive", 203, 101, {{2, 2}, {1, 1}, {1, 1}});
  progressive.progressive = true;
  specs.push_back(progressive);
  JpegSpec arithmetic = Spec("arithmetic", 203, 101, {{2, 2}, {1, 1}, {1, 1}});
  arithmetic.arithmetic = true;
  specs.push_back(arithmetic);
  for (J_COLOR_SPACE space : {JCS_GRAYSCALE, JCS_CMYK}) {
    JpegSpec other = Spec(space == JCS_CMYK ? "CMYK" : "grey", 203, 101, k444);
    other.space = space;
    specs.push_back(other);
  }
  for (const JpegSpec& spec : specs) ExpectDecodedAsFreeImage(MakeJpeg(spec), spec.takenOn, spec.name);
}

// Files from other encoders (libjxl's test photographs, 2268x1512): their
// samplings, restart markers and scan layouts.
TEST(JpegDecode, GivesFreeImagesBitmapForOtherEncodersFiles) {
  const struct {
    const char* file;
    bool takenOn;
  } files[] = {
      {"flower.png.im_q85_420.jpg", true},
      {"flower.png.im_q85_422.jpg", true},
      {"flower.png.im_q85_440.jpg", true},
      {"flower.png.im_q85_444_1x2.jpg", true},
      {"flower.png.im_q85_420_R13B.jpg", true},
      {"flower.png.im_q85_asymmetric.jpg", true},
      {"flower.png.im_q85_luma_subsample.jpg", true},
      {"flower.png.im_q85_420_progr.jpg", true},
      {"flower.png.im_q85_rgb.jpg", true},
      {"flower.png.im_q85_gray.jpg", true},
      {"flower_small.q85_420_non_interleaved.jpg", true},
      {"flower_small.q85_444_partially_interleaved.jpg", true},
  };
  for (const auto& entry : files) {
    ExpectDecodedAsFreeImage(testsupport::PhotoPath(std::string("jxl/flower/") + entry.file), entry.takenOn,
                             entry.file);
  }
}

// The metadata, ICC profile, resolution and thumbnail come from FreeImage's
// header-only load: they must be those of its whole load. The orientation
// says "turned", which FreeImage's reader leaves as it is.
TEST(JpegDecode, KeepsWhatFreeImageAttaches) {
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

// Where each scan's start-of-scan marker is.
std::vector<std::size_t> ScanMarkers(const Bytes& file) {
  std::vector<std::size_t> scans;
  for (std::size_t at = 2; at + 1 < file.size(); ++at) {
    if (file[at] == 0xFF && file[at + 1] == 0xDA) scans.push_back(at);
  }
  return scans;
}

Bytes Head(const Bytes& file, std::size_t size) { return Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)); }

Bytes WithEndMarker(Bytes file) {
  file.insert(file.end(), {0xFF, JPEG_EOI});
  return file;
}

bool SameRows(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetHeight(a) != FreeImage_GetHeight(b) || FreeImage_GetLine(a) != FreeImage_GetLine(b)) return false;
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), FreeImage_GetLine(a)) != 0) {
      return false;
    }
  }
  return true;
}

// Damaged files: libjpeg warns where it notices damage and reads on, making
// up what it could not read. Every warning is judged: a file whose pixels
// were lost or made up is refused with the cause, one whose damage cost no
// pixel is read with the warning. The proof is in the pixels: FreeImage's
// reader, which keeps whatever libjpeg made, gives the intact file's pixels
// for every file read and other pixels for every file refused.
TEST(JpegDecode, JudgesEveryWarningOfADamagedFile) {
  testsupport::TempDir dir;
  const Bytes whole = MakeJpeg(Spec("4:2:0", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}}));
  JpegSpec progressiveSpec = Spec("progressive", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}});
  progressiveSpec.progressive = true;
  const Bytes progressive = MakeJpeg(progressiveSpec);
  JpegSpec apartSpec = Spec("a scan per component", 600, 400, {{2, 2}, {1, 1}, {1, 1}});
  apartSpec.scanPerComponent = true;
  const Bytes apart = MakeJpeg(apartSpec);
  JpegSpec restartSpec = Spec("restarts", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}});
  restartSpec.restartRows = 2;
  const Bytes restarts = MakeJpeg(restartSpec);
  const Bytes grey = [] {
    JpegSpec spec = Spec("grey", 900, 600, k444);
    spec.space = JCS_GRAYSCALE;
    return MakeJpeg(spec);
  }();
  ASSERT_GT(ScanMarkers(progressive).size(), 3u);
  ASSERT_EQ(ScanMarkers(apart).size(), 3u);

  Bytes marker = whole;
  for (std::size_t at = whole.size() / 2; at < whole.size() / 2 + 64; ++at) marker[at] = 0xFF;
  Bytes zeroed = whole;
  std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3),
            zeroed.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3 + 4096), std::uint8_t(0));
  Bytes trailing = whole;
  trailing.insert(trailing.end(), {0x00, 0x00, 0x00, 0x18, 'f', 't', 'y', 'p'});
  Bytes strayBeforeMarkers = whole;
  strayBeforeMarkers.insert(strayBeforeMarkers.begin() + 2, {0x12, 0x34, 0x56});
  // Bytes inside a restart interval: the decoder takes them for data, and
  // skips what is left over before the next restart marker.
  Bytes strayInScan = restarts;
  strayInScan.insert(strayInScan.begin() + std::ptrdiff_t(restarts.size() / 2), 16, std::uint8_t(0x5A));
  const std::size_t lastScan = ScanMarkers(progressive).back();
  const std::size_t lastApart = ScanMarkers(apart).back();
  // The next restart marker where another one is due: libjpeg takes the
  // interval before it for lost.
  Bytes restartOutOfPlace = restarts;
  for (std::size_t at = restarts.size() / 2; at + 1 < restarts.size(); ++at) {
    if (restartOutOfPlace[at] == 0xFF && (restartOutOfPlace[at + 1] & 0xF8) == 0xD0) {
      restartOutOfPlace[at + 1] = static_cast<std::uint8_t>(0xD0 | ((restartOutOfPlace[at + 1] + 1) & 7));
      break;
    }
  }
  const struct {
    const char* name;
    const Bytes& intact;
    Bytes file;
    ReadFailure failure;
    const char* warning;  // for a file read
  } cases[] = {
      {"cut", whole, Head(whole, whole.size() * 2 / 3), ReadFailure::EndsEarly, ""},
      {"cut, end marker appended", whole, WithEndMarker(Head(whole, whole.size() / 2)), ReadFailure::EndsEarly, ""},
      {"progressive cut, end marker appended", progressive, WithEndMarker(Head(progressive, progressive.size() / 2)),
       ReadFailure::EndsEarly, ""},
      {"progressive without its last scan", progressive, Head(progressive, lastScan), ReadFailure::EndsEarly, ""},
      {"progressive without its last scan, end marker appended", progressive,
       WithEndMarker(Head(progressive, lastScan)), ReadFailure::EndsEarly, ""},
      {"a scan per component, the last one missing", apart, WithEndMarker(Head(apart, lastApart)),
       ReadFailure::EndsEarly, ""},
      {"restarts, cut", restarts, WithEndMarker(Head(restarts, restarts.size() / 2)), ReadFailure::EndsEarly, ""},
      {"a marker inside", whole, marker, ReadFailure::Corrupt, ""},
      {"a restart marker out of place", restarts, restartOutOfPlace, ReadFailure::Corrupt, ""},
      {"stray bytes inside a scan", restarts, strayInScan, ReadFailure::Corrupt, ""},
      {"stray bytes between the markers", whole, strayBeforeMarkers, ReadFailure::None,
       "Corrupt JPEG data: 3 extraneous bytes before marker 0xe0"},
      {"no end marker", whole, Head(whole, whole.size() - 2), ReadFailure::None, "Premature end of JPEG file"},
      {"progressive, no end marker", progressive, Head(progressive, progressive.size() - 2), ReadFailure::None,
       "Premature end of JPEG file"},
      {"a scan per component, no end marker", apart, Head(apart, apart.size() - 2), ReadFailure::None,
       "Premature end of JPEG file"},
      {"grey, no end marker", grey, Head(grey, grey.size() - 2), ReadFailure::None, "Premature end of JPEG file"},
      {"data after the image", whole, trailing, ReadFailure::None, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("damaged.jpg");
    const std::string intactPath = dir.File("intact.jpg");
    WriteFile(path, c.file);
    WriteFile(intactPath, c.intact);
    const Bitmap intact(FreeImage_Load(FIF_JPEG, intactPath.c_str(), 0));
    const Bitmap freeImages(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
    ASSERT_TRUE(intact && freeImages);
    const JpegReading reading = ReadJpeg(path.c_str(), 0);
    const Bitmap decoded(reading.bitmap);
    EXPECT_EQ(reading.outcome.failure, c.failure);
    EXPECT_EQ(SameRows(freeImages.get(), intact.get()), c.failure == ReadFailure::None);
    if (c.failure != ReadFailure::None) {
      EXPECT_FALSE(decoded);
      continue;
    }
    EXPECT_EQ(reading.outcome.warning, c.warning);
    ASSERT_TRUE(decoded);
    ExpectSameBitmap(intact.get(), decoded.get());
    // The loader says the same; a thumbnail is made of it too.
    ReadOutcome loaded;
    const Bitmap bitmap(LoadFreeImageBitmap(path.c_str(), 0, &loaded));
    EXPECT_FALSE(loaded.Failed());
    EXPECT_EQ(loaded.warning, c.warning);
    ExpectSameBitmap(intact.get(), bitmap.get());
  }
  // The zeroed stretch is garbled data of one kind or the other.
  const std::string path = dir.File("zeroed.jpg");
  WriteFile(path, zeroed);
  EXPECT_TRUE(IsDamage(ReadJpeg(path.c_str(), 0).outcome.failure));
}

// A reduced-scale decode (for a thumbnail) reads all the data, and is
// judged alike; it gives the pixels of FreeImage's reduced-scale load.
TEST(JpegDecode, JudgesAndDecodesAtReducedScaleAsFreeImage) {
  testsupport::TempDir dir;
  JpegSpec spec = Spec("progressive", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}});
  spec.progressive = true;
  const Bytes whole = MakeJpeg(spec);
  const std::string path = dir.File("photo.jpg");
  for (int side : {1000, 600, 300, 100, 20}) {
    SCOPED_TRACE(side);
    WriteFile(path, whole);
    const Bitmap expected(FreeImage_Load(FIF_JPEG, path.c_str(), side << 16));
    const JpegReading reading = ReadJpeg(path.c_str(), side << 16);
    const Bitmap decoded(reading.bitmap);
    ASSERT_TRUE(expected && decoded);
    EXPECT_EQ(FreeImage_GetWidth(decoded.get()), FreeImage_GetWidth(expected.get()));
    EXPECT_TRUE(SameRows(decoded.get(), expected.get()));
    WriteFile(path, WithEndMarker(Head(whole, whole.size() / 2)));
    EXPECT_EQ(ReadJpeg(path.c_str(), side << 16).outcome.failure, ReadFailure::EndsEarly);
  }
}

// The header bitmap without pixels is FreeImage's, attachments and all, and
// costs no decode of a scan.
TEST(JpegDecode, GivesFreeImagesHeaderBitmap) {
  testsupport::TempDir dir;
  JpegSpec spec = Spec("camera", 640, 480, {{2, 2}, {1, 1}, {1, 1}});
  spec.progressive = true;
  JpegSpec grey = Spec("grey", 64, 48, k444);
  grey.space = JCS_GRAYSCALE;
  JpegSpec cmyk = Spec("CMYK", 64, 48, k444);
  cmyk.space = JCS_CMYK;
  for (const Bytes& file : {MakeJpeg(spec, CameraMarkers()), MakeJpeg(grey), MakeJpeg(cmyk)}) {
    const std::string path = dir.File("header.jpg");
    WriteFile(path, file);
    const Bitmap expected(FreeImage_Load(FIF_JPEG, path.c_str(), FIF_LOAD_NOPIXELS));
    const JpegReading reading = ReadJpeg(path.c_str(), FIF_LOAD_NOPIXELS);
    const Bitmap header(reading.bitmap);
    ASSERT_TRUE(expected);
    ExpectSameBitmap(expected.get(), header.get());
  }
}

// Fill bytes and a stuffed zero inside the data are damage that libjpeg-
// turbo reads without a warning, and decodes differently with more of the
// file at hand at once than FreeImage's reader hands it. Wherever they are,
// the decoder gives FreeImage's pixels, or leaves the file to FreeImage.
TEST(JpegDecode, DecodesDamageWithoutWarningAsFreeImage) {
  testsupport::TempDir dir;
  const std::string path = dir.File("damaged.jpg");
  const Bytes whole = MakeJpeg(Spec("4:2:0", 600, 400, {{2, 2}, {1, 1}, {1, 1}}));
  const std::size_t data = ScanData(whole);
  const std::uint8_t fill[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x29};
  constexpr int kPlaces = 24;
  unsigned decoded = 0;
  for (int place = 1; place <= kPlaces; ++place) {
    std::size_t at = data + (whole.size() - 2 - data) * std::size_t(place) / (kPlaces + 1);
    while (whole[at - 1] == 0xFF || whole[at] == 0xFF) ++at;  // not inside a stuffed byte
    SCOPED_TRACE("inserted at " + std::to_string(at));
    Bytes damaged = whole;
    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), std::begin(fill), std::end(fill));
    WriteFile(path, damaged);
    const Bitmap expected(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
    ASSERT_TRUE(expected);
    const Bitmap bitmap(DecodeJpeg(path.c_str()));
    if (!bitmap) continue;
    ++decoded;
    ExpectSameBitmap(expected.get(), bitmap.get());
  }
  // Some of these files decode without any warning at all.
  EXPECT_GT(decoded, 0u);
}

// A second scan after the last row (what a fuzzer made of a seed) is an
// error that libjpeg reports only when it reads on to the end of the file:
// FreeImage refuses the file, and so must the decoder.
TEST(JpegDecode, RefusesWhatFollowsTheScanWhereFreeImageDoes) {
  testsupport::TempDir dir;
  const Bytes whole = MakeJpeg(Spec("4:2:0", 1500, 1000, {{2, 2}, {1, 1}, {1, 1}}));
  std::size_t scan = 0;
  while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 1, whole.size());
  Bytes twice(whole.begin(), whole.end() - 2);  // without the end marker
  twice.insert(twice.end(), whole.begin() + static_cast<std::ptrdiff_t>(scan), whole.end());
  const std::string path = dir.File("two scans.jpg");
  WriteFile(path, twice);
  ASSERT_EQ(Bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0)), nullptr);
  EXPECT_EQ(Bitmap(DecodeJpeg(path.c_str())), nullptr);
}

// Bitmaps written with a quality: the bytes of FreeImage's writer, at sizes
// that end in partial blocks and MCUs, at the extremes of quality (q100 of
// noise outgrows the first output buffer), with a camera's attachments and
// the program's tags, and with an ICC profile that takes several markers.
TEST(JpegEncode, WritesFreeImagesBytes) {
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
  const Bitmap profiled(FreeImage_Clone(plain.get()));
  const std::vector<std::uint8_t> profile(150000, 0x5A);
  ASSERT_NE(FreeImage_CreateICCProfile(profiled.get(), const_cast<std::uint8_t*>(profile.data()),
                                       static_cast<long>(profile.size())),
            nullptr);
  const struct {
    const char* name;
    FIBITMAP* bitmap;
    int quality;
  } cases[] = {
      {"camera q90", camera.get(), 90}, {"tagged q90", tagged.get(), 90}, {"tagged q100", tagged.get(), 100},
      {"plain q1", plain.get(), 1},     {"plain q50", plain.get(), 50},   {"plain q75", plain.get(), 75},
      {"plain q95", plain.get(), 95},   {"plain q100", plain.get(), 100}, {"narrow q90", narrow.get(), 90},
      {"low q92", low.get(), 92},       {"row q90", row.get(), 90},       {"large ICC profile", profiled.get(), 90},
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

// What the encoder does not take on, or cannot write, for FreeImage's writer
// to try; what was in the output before stays as it was.
TEST(JpegEncode, LeavesOtherBitmapsAndQualitiesToFreeImage) {
  const Bitmap rgb(FreeImage_Allocate(64, 48, 24));
  const Bitmap rgba(FreeImage_Allocate(64, 48, 32));
  const Bitmap grey(FreeImage_Allocate(64, 48, 8));
  const Bitmap header = FreeImageLoad(MakeJpeg(Spec("header", 64, 48, k444)), FIF_LOAD_NOPIXELS);
  const Bitmap wide(FreeImage_Allocate(65501, 1, 24));
  // FreeImage writes its one row, libjpeg refuses the whole.
  const Bitmap tall(FreeImage_Allocate(1, 65501, 24));
  ASSERT_TRUE(rgb && rgba && grey && header && wide && tall);
  const struct {
    const char* name;
    FIBITMAP* bitmap;
    int quality;
  } cases[] = {{"32 bits", rgba.get(), 90},
               {"8 bits", grey.get(), 90},
               {"no pixels", header.get(), 90},
               {"wider than JPEG", wide.get(), 90},
               {"taller than JPEG", tall.get(), 90},
               {"quality 0", rgb.get(), 0},
               {"quality 101", rgb.get(), 101},
               {"flags beyond quality", rgb.get(), 90 | JPEG_PROGRESSIVE}};
  for (const auto& c : cases) {
    Bytes out = {0xAB};
    EXPECT_FALSE(EncodeJpeg(c.bitmap, c.quality, &out)) << c.name;
    EXPECT_EQ(out, Bytes{0xAB}) << c.name;
  }
}
