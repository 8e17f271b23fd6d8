// Cut and damaged image files never become pictures in silence: the
// library, the command-line tool, the Stack Filter and "Filter all images"
// refuse a file that ends before its last row, or whose data is corrupt,
// with one sentence that names it and the cause, and read a file whose
// damage cost no rows; whole files of every
// format, also those with bytes after their end or without the last row's
// padding, keep their pixels.
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/craftedfiles.h"
#include "filters/filterallfiles.h"
#include "filters/filtersettings.h"
#include "filters/stackfilter.h"
#include "imagefiles/bitmapfiles.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/memorystreams.h"
#include "imagefiles/readoutcome.h"
#include "imagefiles/standardbitmap.h"
#include "imagefiles/thumbnail.h"
#include "imagefiles/toolkitfiles.h"
#include "support/bmpwriter.h"
#include "support/childprocess.h"
#include "support/psdwriter.h"
#include "support/runprocess.h"
#include "support/testsupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::FolderEntries;
using testsupport::RunCli;
using testsupport::TempDir;

// The flower photograph at width x height, 24 bits.
OwnedBitmap Flower(unsigned width, unsigned height) {
  const OwnedBitmap photo(FreeImage_Load(FIF_PNG, testsupport::FlowerPhotoPath().c_str(), 0));
  if (!photo) return nullptr;
  const OwnedBitmap scaled(FreeImage_Rescale(photo.get(), static_cast<int>(width), static_cast<int>(height),
                                             FILTER_BILINEAR));
  return OwnedBitmap(scaled ? FreeImage_ConvertTo24Bits(scaled.get()) : nullptr);
}

// What FreeImage's writer makes of bitmap, through the program's own
// stream for encoded bytes; empty when it refuses.
Bytes Encoded(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags = 0) {
  if (bitmap == nullptr) return Bytes();
  wxLogNull quiet;  // libtiff's complaints about FreeImage's EXIF fields
  EncodedBytes encoded(std::size_t(1) << 16);
  FreeImageIO io = EncodedBytes::Io();
  if (!FreeImage_SaveToHandle(format, bitmap, &io, static_cast<fi_handle>(&encoded), flags)) return Bytes();
  return Bytes(encoded.data(), encoded.data() + encoded.size());
}

Bytes Head(Bytes bytes, std::size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// The flower as an odd size, so that BMP rows carry padding.
constexpr unsigned kWidth = 301;
constexpr unsigned kHeight = 203;

const OwnedBitmap& SmallFlower() {
  static const OwnedBitmap flower = Flower(kWidth, kHeight);
  return flower;
}

Bytes Small(FREE_IMAGE_FORMAT format, int flags = 0) { return Encoded(SmallFlower().get(), format, flags); }

// A camera's 12-megapixel JPEG.
const Bytes& TwelveMegapixelJpeg() {
  static const Bytes bytes = Encoded(Flower(4240, 2832).get(), FIF_JPEG, 90);
  return bytes;
}

// A 24-bit BMP without row padding (400 x 300), so that one byte less is a
// pixel's byte less.
Bytes UnpaddedBmp() { return Encoded(Flower(400, 300).get(), FIF_BMP); }

// A BMP with the V5 header that image editors write, which only the
// toolkit's reader takes.
Bytes V5Bmp(unsigned width, unsigned height) {
  const OwnedBitmap flower = Flower(width, height);
  bmpwriter::Picture picture{width, height, {}};
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(flower.get(), static_cast<int>(height - 1 - y));
    for (unsigned x = 0; x < width; ++x, line += 3) {
      picture.rgb.insert(picture.rgb.end(), {line[FI_RGBA_RED], line[FI_RGBA_GREEN], line[FI_RGBA_BLUE]});
    }
  }
  return bmpwriter::Write(picture, {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24, false}).value_or(Bytes());
}

// 106 bytes that claim a 24-megapixel BMP and then end.
Bytes BmpClaimingAHugeSize() {
  Bytes bmp = Head(Encoded(Flower(4, 4).get(), FIF_BMP), 54 + 52);
  craftedfiles::PutLittleEndian(bmp, 18, 6000, 4);
  craftedfiles::PutLittleEndian(bmp, 22, 4000, 4);
  craftedfiles::PutLittleEndian(bmp, 34, 0, 4);  // no image size: it follows from the header
  return bmp;
}

// Two stray bytes before the start-of-scan marker: libjpeg skips them and
// reads every row. 1.6 megapixels, a photograph's size.
Bytes JpegWithExtraneousBytes() {
  Bytes jpeg = Encoded(Flower(1600, 1000).get(), FIF_JPEG, 90);
  for (std::size_t at = 2; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
      jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), {0x12, 0x34});
      break;
    }
  }
  return jpeg;
}

// A photograph's JPEG of 1.6 megapixels, baseline or progressive.
const Bytes& PhotoJpeg(bool progressive) {
  static const Bytes baseline = Encoded(Flower(1600, 1000).get(), FIF_JPEG, 90);
  static const Bytes stepwise = Encoded(Flower(1600, 1000).get(), FIF_JPEG, 90 | JPEG_PROGRESSIVE);
  return progressive ? stepwise : baseline;
}

// The first half of the file with an end marker appended, as a transfer
// that stopped half-way and a repair tool leave it.
Bytes HalfWithEndMarker(bool progressive) {
  Bytes half = Head(PhotoJpeg(progressive), PhotoJpeg(progressive).size() / 2);
  half.insert(half.end(), {0xFF, 0xD9});
  return half;
}

Bytes Overwritten(Bytes file);

// 5000 bytes in the middle of the scan overwritten with other bytes.
Bytes JpegWithScanOverwritten() { return Overwritten(PhotoJpeg(false)); }

// A JPEG of 48x48 pixels, about 1.3 KB, whose frame header claims
// 16000x15000 (240 megapixels, within the limits).
Bytes JpegClaimingAHugeSize(bool progressive) {
  // The pixels alone, without the photograph's attachments.
  const OwnedBitmap flower = Flower(48, 48);
  const OwnedBitmap plain(FreeImage_Allocate(48, 48, 24));
  if (!flower || !plain) return Bytes();
  for (int y = 0; y < 48; ++y) {
    std::memcpy(FreeImage_GetScanLine(plain.get(), y), FreeImage_GetScanLine(flower.get(), y), 48 * 3);
  }
  Bytes jpeg = Encoded(plain.get(), FIF_JPEG, progressive ? 75 | JPEG_PROGRESSIVE : 75);
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
      const std::uint8_t size[4] = {15000 >> 8, 15000 & 0xFF, 16000 >> 8, 16000 & 0xFF};
      std::copy(std::begin(size), std::end(size), jpeg.begin() + std::ptrdiff_t(at + 5));
      return jpeg;
    }
  }
  return Bytes();
}

// Written by the toolkit's writer: FreeImage has none for PCX.
Bytes ToolkitPcxOf(FIBITMAP* picture) {
  TempDir dir;
  const std::string path = dir.File("flower.pcx");
  if (!InProcessToolkitCodec().write(picture, path.c_str(), 90)) return Bytes();
  return craftedfiles::ReadFile(path);
}

Bytes ToolkitPcx() { return ToolkitPcxOf(SmallFlower().get()); }

// The flower in 256 colours, which the toolkit writes as one 8-bit plane
// with the palette after the pixels; empty when it wrote anything else.
Bytes PalettePcx() {
  const OwnedBitmap palettised(FreeImage_ColorQuantize(SmallFlower().get(), FIQ_WUQUANT));
  const OwnedBitmap colours(FreeImage_ConvertTo24Bits(palettised.get()));
  const Bytes pcx = ToolkitPcxOf(colours.get());
  const bool onePlaneOf8Bits = pcx.size() > 128 && pcx[3] == 8 && pcx[65] == 1;
  return onePlaneOf8Bits ? pcx : Bytes();
}

// The small flower as a Photoshop file.
Bytes SmallPsd() {
  FIBITMAP* flower = SmallFlower().get();
  Bytes rgb;
  for (unsigned y = 0; y < kHeight; ++y) {
    const BYTE* line = FreeImage_GetScanLine(flower, static_cast<int>(kHeight - 1 - y));
    for (unsigned x = 0; x < kWidth; ++x, line += 3) {
      rgb.insert(rgb.end(), {line[FI_RGBA_RED], line[FI_RGBA_GREEN], line[FI_RGBA_BLUE]});
    }
  }
  return psdwriter::Write(kWidth, kHeight, rgb.data());
}

// Targa files end with an optional 26-byte footer after their pixels.
constexpr std::size_t kTargaFooter = 26;

std::string Damaged(const std::string& path, ReadFailure failure = ReadFailure::EndsEarly) {
  return path + (failure == ReadFailure::Corrupt ? " is damaged: some of its data is corrupt."
                                                 : " is damaged: it ends before its last row.");
}

// The offset of the first chunk of type in a PNG file, or 0.
std::size_t PngChunk(const Bytes& png, const char* type) {
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  return 0;
}

// The flower's PNG with its image data cut short inside the deflate stream,
// and the chunk's length and checksum made to match: every chunk is sound,
// the rows at the end are missing.
Bytes PngShortOfItsLastRows() {
  const Bytes png = Small(FIF_PNG);
  const std::size_t idat = PngChunk(png, "IDAT");
  const std::size_t length = std::size_t{png[idat]} << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 | png[idat + 3];
  Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(idat));
  craftedfiles::AppendPngChunk(cut, "IDAT", Bytes(png.begin() + static_cast<std::ptrdiff_t>(idat + 8),
                                                  png.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length / 2)));
  craftedfiles::AppendPngChunk(cut, "IEND", {});
  return cut;
}

// A byte of the flower's image data changed: the chunk's checksum no longer
// matches.
Bytes PngWithABadChecksum() {
  Bytes png = Small(FIF_PNG);
  png.at(PngChunk(png, "IDAT") + 8 + 200) ^= 0x5A;
  return png;
}

// A BMP whose pixels are said to start at `offset`, inside its own header.
Bytes BmpPixelsStartingAt(std::uint32_t offset) {
  Bytes bmp = Small(FIF_BMP);
  craftedfiles::PutLittleEndian(bmp, 10, offset, 4);
  return bmp;
}

// 154 bytes that claim a 240-megapixel BMP.
Bytes BmpClaiming240Megapixels() {
  Bytes bmp = Head(Encoded(Flower(4, 4).get(), FIF_BMP), 154);
  craftedfiles::PutLittleEndian(bmp, 18, 16000, 4);
  craftedfiles::PutLittleEndian(bmp, 22, 15000, 4);
  return bmp;
}

// The flower's TIFF with its directory claiming 240 megapixels.
Bytes TiffClaiming240Megapixels() {
  return craftedfiles::WithFirstTiffValue(craftedfiles::WithFirstTiffValue(Small(FIF_TIFF), 256, 16000), 257, 15000);
}

// A PNG header for 240 megapixels and a few kilobytes of rows.
Bytes PngClaiming240Megapixels() { return craftedfiles::PngClaiming(16000, 15000, 1); }

// ---- Files that end before their last row ------------------------------------

struct CutFile {
  const char* name;
  const char* fileName;
  std::function<Bytes()> make;
  ReadFailure failure = ReadFailure::EndsEarly;
};

std::ostream& operator<<(std::ostream& out, const CutFile& file) { return out << file.name; }

const CutFile kCutFiles[] = {
    {"BmpCutByOneByte", "cut.bmp", [] { const Bytes bmp = UnpaddedBmp(); return Head(bmp, bmp.size() - 1); }},
    {"BmpCutToHalf", "half.bmp", [] { const Bytes bmp = UnpaddedBmp(); return Head(bmp, bmp.size() / 2); }},
    {"JpegCutToTenPercent", "cut.jpg", [] { return Head(TwelveMegapixelJpeg(), TwelveMegapixelJpeg().size() / 10); }},
    {"JpegCutToHalf", "half.jpg", [] { return Head(TwelveMegapixelJpeg(), TwelveMegapixelJpeg().size() / 2); }},
    // "P6\n512 512\n255\n" and 15 bytes of pixels.
    {"PpmCutAfterItsHeader", "cut.ppm",
     [] { return Head(Encoded(Flower(512, 512).get(), FIF_PPM, PNM_SAVE_RAW), 30); }},
    {"PngCut", "cut.png", [] { const Bytes png = Small(FIF_PNG); return Head(png, png.size() / 2); }},
    {"TiffCut", "cut.tif", [] { const Bytes tiff = Small(FIF_TIFF); return Head(tiff, tiff.size() / 2); }},
    {"WebpCut", "cut.webp", [] { const Bytes webp = Small(FIF_WEBP); return Head(webp, webp.size() / 2); }},
    {"TargaCut", "cut.tga", [] { const Bytes tga = Small(FIF_TARGA); return Head(tga, tga.size() / 2); }},
    // Cut a few bytes into the last row, which the reader reads whole from
    // its buffer, and into the last run-length packets.
    {"TargaCutInItsLastRow", "lastrow.tga",
     [] { const Bytes tga = Small(FIF_TARGA); return Head(tga, tga.size() - kTargaFooter - 10); }},
    {"TargaRunLengthsCutNearTheEnd", "rle.tga",
     [] { const Bytes tga = Small(FIF_TARGA, TARGA_SAVE_RLE); return Head(tga, tga.size() - kTargaFooter - 10); }},
    {"PcxCutByOneByte", "cut.pcx", [] { const Bytes pcx = ToolkitPcx(); return Head(pcx, pcx.size() - 1); }},
    // The 256-colour palette follows the pixels: without its last byte the
    // reader would take other bytes for the colours.
    {"PcxPaletteCutByOneByte", "palette.pcx", [] { const Bytes pcx = PalettePcx(); return Head(pcx, pcx.size() - 1); }},
    // Read by the toolkit's reader, which FreeImage leaves it to.
    {"BmpV5CutByOneByte", "editor.bmp", [] { const Bytes bmp = V5Bmp(400, 300); return Head(bmp, bmp.size() - 1); }},
    {"SmallFileClaimingAHugeSize", "huge.bmp", BmpClaimingAHugeSize},
    {"BmpClaiming240Megapixels", "claim.bmp", BmpClaiming240Megapixels},
    {"PngClaiming240Megapixels", "claim.png", PngClaiming240Megapixels},
    {"TiffClaiming240Megapixels", "claim.tif", TiffClaiming240Megapixels},
    {"PsdCut", "cut.psd", [] { const Bytes psd = SmallPsd(); return Head(psd, psd.size() / 2); }},
    {"PngShortOfItsLastRows", "short.png", PngShortOfItsLastRows},
    {"PngWithABadChecksum", "checksum.png", PngWithABadChecksum, ReadFailure::Corrupt},
    // A reader would take header bytes for pixels: colours rotated, or the
    // picture shifted.
    {"BmpPixelsStartInsideItsHeader", "offset.bmp", [] { return BmpPixelsStartingAt(20); }, ReadFailure::Corrupt},
    {"BmpPixelsStartAtZero", "zero.bmp", [] { return BmpPixelsStartingAt(0); }, ReadFailure::Corrupt},
    // libjpeg warns of the data that ran out, and makes up the rest.
    {"JpegCutToHalfWithEndMarker", "half.jpg", [] { return HalfWithEndMarker(false); }},
    {"ProgressiveJpegCutToHalfWithEndMarker", "half progressive.jpg", [] { return HalfWithEndMarker(true); }},
    {"JpegWithScanOverwritten", "overwritten.jpg", JpegWithScanOverwritten, ReadFailure::Corrupt},
    // Too short for the blocks of its first scan.
    {"JpegClaimingAHugeSize", "huge.jpg", [] { return JpegClaimingAHugeSize(false); }},
    {"ProgressiveJpegClaimingAHugeSize", "huge progressive.jpg", [] { return JpegClaimingAHugeSize(true); }},
};

class CutFileTest : public ::testing::TestWithParam<CutFile> {
 protected:
  void SetUp() override {
    path_ = dir_.File(GetParam().fileName);
    const Bytes bytes = GetParam().make();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(craftedfiles::WriteFile(path_, bytes));
  }

  TempDir dir_;
  std::string path_;
};

TEST_P(CutFileTest, TheLibraryRefusesItAsDamaged) {
  ReadOutcome holderRead;
  const std::unique_ptr<ImageData> holder = LoadImageFile(path_.c_str(), &holderRead);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(holder->GetImage()->IsOk());
  EXPECT_EQ(holderRead.failure, GetParam().failure);

  ReadOutcome bitmapRead;
  EXPECT_FALSE(LoadStandardBitmap(path_.c_str(), &InProcessToolkitCodec(), &bitmapRead));
  EXPECT_EQ(bitmapRead.failure, GetParam().failure);
  EXPECT_EQ(DescribeReadFailure(bitmapRead, GetParam().fileName), Damaged(GetParam().fileName, GetParam().failure));

  // Its row in the list of open images shows the placeholder, not made-up rows.
  const OwnedBitmap thumbnail(LoadFreeImageThumbnail(path_.c_str()));
  EXPECT_FALSE(thumbnail);
}

TEST_P(CutFileTest, TheCommandLineToolSaysSoAndWritesNothing) {
  const std::string output = dir_.File("out.png");
  const testsupport::ProcessResult run = RunCli({"--quiet", path_, output});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "quenlor-cli: " + Damaged(path_, GetParam().failure) + "\n");
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{GetParam().fileName});
}

// ---- Headers that claim what the file cannot hold ----------------------------

// A file of a few hundred bytes that claims 240 megapixels is found out
// before anything of that size is set aside: by the tool, and by the
// window's reads (in a process of their own, whose peak is measured).
class LyingHeaderTest : public ::testing::TestWithParam<CutFile> {};

TEST_P(LyingHeaderTest, IsRefusedWithoutTakingTheMemoryItClaims) {
  TempDir dir;
  const std::string path = dir.File(GetParam().fileName);
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().make()));
  const testsupport::ProcessResult run = RunCli({"--quiet", path, dir.File("out.png")});
  EXPECT_EQ(run.output, "quenlor-cli: " + Damaged(path) + "\n");
  EXPECT_LT(run.peakResidentKb, 500 * 1024) << "the tool took " << run.peakResidentKb / 1024 << " MB";

  const testsupport::ChildReport report = testsupport::RunInChild([&path](testsupport::ChildReport& out) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    ReadOutcome read;
    const std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str(), &read);
    const OwnedBitmap thumbnail(LoadFreeImageThumbnail(path.c_str()));
    getrusage(RUSAGE_SELF, &usage);
    out.peakGrowthKb = usage.ru_maxrss - before;
    out.status = holder && !holder->GetImage()->IsOk() && read.failure == ReadFailure::EndsEarly && !thumbnail;
  });
  EXPECT_EQ(report.status, 1) << report.text;
  EXPECT_LT(report.peakGrowthKb, 64 * 1024) << "the reads took " << report.peakGrowthKb / 1024 << " MB";
}

const CutFile kLyingHeaders[] = {
    {"Bmp", "claim.bmp", BmpClaiming240Megapixels},
    {"Png", "claim.png", PngClaiming240Megapixels},
    {"Tiff", "claim.tif", TiffClaiming240Megapixels},
    {"Jpeg", "huge.jpg", [] { return JpegClaimingAHugeSize(false); }},
    {"ProgressiveJpeg", "huge progressive.jpg", [] { return JpegClaimingAHugeSize(true); }},
};

INSTANTIATE_TEST_SUITE_P(Files, LyingHeaderTest, ::testing::ValuesIn(kLyingHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Files, CutFileTest, ::testing::ValuesIn(kCutFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damage that costs no rows -----------------------------------------------

struct RecoveredFile {
  const char* name;
  const char* fileName;
  std::function<Bytes()> make;
  std::function<Bytes()> intact;  // the file before the damage
  const char* warning;            // part of libjpeg's words for it
};

std::ostream& operator<<(std::ostream& out, const RecoveredFile& file) { return out << file.name; }

Bytes WithoutEndMarker(const Bytes& jpeg) { return Head(jpeg, jpeg.size() - 2); }

const RecoveredFile kRecoveredFiles[] = {
    {"JpegWithStrayBytesBetweenMarkers", "stray.jpg", JpegWithExtraneousBytes,
     [] { return Encoded(Flower(1600, 1000).get(), FIF_JPEG, 90); }, "extraneous bytes"},
    {"JpegWithoutEndMarker", "no end.jpg", [] { return WithoutEndMarker(PhotoJpeg(false)); },
     [] { return PhotoJpeg(false); }, "Premature end of JPEG file"},
    {"ProgressiveJpegWithoutEndMarker", "no end progressive.jpg", [] { return WithoutEndMarker(PhotoJpeg(true)); },
     [] { return PhotoJpeg(true); }, "Premature end of JPEG file"},
};

class RecoveredDamage : public ::testing::TestWithParam<RecoveredFile> {};

// Read, with the warning, into the intact file's pixels in every row.
TEST_P(RecoveredDamage, IsReadWithAWarning) {
  TempDir dir;
  const std::string path = dir.File(GetParam().fileName);
  const std::string intactPath = dir.File("intact.jpg");
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().make()));
  ASSERT_TRUE(craftedfiles::WriteFile(intactPath, GetParam().intact()));

  ReadOutcome read;
  const std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str(), &read);
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->GetImage()->IsOk());
  EXPECT_FALSE(read.Failed());
  EXPECT_NE(read.warning.find(GetParam().warning), std::string::npos) << read.warning;

  const OwnedBitmap expected(FreeImage_Load(FIF_JPEG, intactPath.c_str(), 0));
  ASSERT_TRUE(expected);
  ReadOutcome bitmapRead;
  const OwnedBitmap bitmap = LoadStandardBitmap(path.c_str(), nullptr, &bitmapRead);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmapRead.warning, read.warning);
  const unsigned height = FreeImage_GetHeight(expected.get());
  ASSERT_EQ(FreeImage_GetHeight(bitmap.get()), height);
  ASSERT_EQ(FreeImage_GetLine(bitmap.get()), FreeImage_GetLine(expected.get()));
  for (unsigned y = 0; y < height; ++y) {
    ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(bitmap.get(), int(y)), FreeImage_GetScanLine(expected.get(), int(y)),
                          FreeImage_GetLine(expected.get())),
              0)
        << "row " << y;
  }
  const OwnedBitmap thumbnail(LoadFreeImageThumbnail(path.c_str()));
  EXPECT_TRUE(thumbnail);

  const std::string output = dir.File("out.png");
  const testsupport::ProcessResult run = RunCli({"--quiet", path, output});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "quenlor-cli: warning: " + path + " is damaged but every row was read: " + read.warning + "\n");
  std::vector<std::string> left{GetParam().fileName, "intact.jpg", "out.png"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(FolderEntries(dir.path()), left);
}

INSTANTIATE_TEST_SUITE_P(Files, RecoveredDamage, ::testing::ValuesIn(kRecoveredFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Whole files keep their pixels -------------------------------------------

struct WholeFile {
  const char* name;
  const char* fileName;
  std::function<Bytes()> make;
  // The pixels are the flower's exactly; otherwise they are what FreeImage's
  // own reading of the file gives (lossy and palettised formats).
  bool lossless;
};

std::ostream& operator<<(std::ostream& out, const WholeFile& file) { return out << file.name; }

Bytes WithTrailingBytes(Bytes bytes) {
  bytes.insert(bytes.end(), 16, 0x0A);
  return bytes;
}


const WholeFile kWholeFiles[] = {
    {"BmpWithRowPadding", "whole.bmp", [] { return Small(FIF_BMP); }, true},
    // 301 pixels of 3 bytes leave one byte of padding per row.
    {"BmpWithoutTheLastRowsPadding", "short.bmp", [] { const Bytes bmp = Small(FIF_BMP); return Head(bmp, bmp.size() - 1); }, true},
    {"BmpV5", "editor.bmp", [] { return V5Bmp(kWidth, kHeight); }, true},
    {"BmpV5WithoutTheLastRowsPadding", "editorshort.bmp", [] { const Bytes bmp = V5Bmp(kWidth, kHeight); return Head(bmp, bmp.size() - 1); }, true},
    {"Png", "whole.png", [] { return Small(FIF_PNG); }, true},
    {"PngWithTrailingBytes", "trailing.png", [] { return WithTrailingBytes(Small(FIF_PNG)); }, true},
    {"PngInterlaced", "interlaced.png", [] { return Small(FIF_PNG, PNG_INTERLACED); }, true},
    {"Psd", "whole.psd", SmallPsd, true},
    {"Tiff", "whole.tif", [] { return Small(FIF_TIFF); }, true},
    {"TiffUncompressed", "raw.tif", [] { return Small(FIF_TIFF, TIFF_NONE); }, true},
    {"PpmBinary", "whole.ppm", [] { return Small(FIF_PPM, PNM_SAVE_RAW); }, true},
    {"PpmPlain", "plain.ppm", [] { return Small(FIF_PPM, PNM_SAVE_ASCII); }, true},
    {"Targa", "whole.tga", [] { return Small(FIF_TARGA); }, true},
    {"TargaRunLengths", "rle.tga", [] { return Small(FIF_TARGA, TARGA_SAVE_RLE); }, true},
    {"Pcx", "whole.pcx", ToolkitPcx, true},
    {"Pcx256Colours", "palette.pcx", PalettePcx, false},
    {"WebpLossless", "whole.webp", [] { return Small(FIF_WEBP, WEBP_LOSSLESS); }, true},
    {"Jpeg", "whole.jpg", [] { return Small(FIF_JPEG, 90); }, false},
    {"JpegWithTrailingBytes", "trailing.jpg", [] { return WithTrailingBytes(Small(FIF_JPEG, 90)); }, false},
    {"JpegProgressive", "progressive.jpg", [] { return Small(FIF_JPEG, 90 | JPEG_PROGRESSIVE); }, false},
    {"Gif", "whole.gif",
     [] {
       const OwnedBitmap palettised(FreeImage_ColorQuantize(SmallFlower().get(), FIQ_WUQUANT));
       return Encoded(palettised.get(), FIF_GIF);
     },
     false},
};

// The colour of pixel (x, y), counted from the top, of a bitmap.
std::uint32_t Colour(FIBITMAP* bitmap, unsigned x, unsigned y) {
  const unsigned step = FreeImage_GetBPP(bitmap) / 8;
  const BYTE* pixel = FreeImage_GetScanLine(bitmap, int(FreeImage_GetHeight(bitmap) - 1 - y)) + x * step;
  return std::uint32_t{pixel[FI_RGBA_RED]} << 16 | pixel[FI_RGBA_GREEN] << 8 | pixel[FI_RGBA_BLUE];
}

::testing::AssertionResult SamePixels(FIBITMAP* expected, FIBITMAP* actual) {
  if (FreeImage_GetWidth(actual) != kWidth || FreeImage_GetHeight(actual) != kHeight) {
    return ::testing::AssertionFailure() << "size " << FreeImage_GetWidth(actual) << "x"
                                         << FreeImage_GetHeight(actual);
  }
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      if (Colour(expected, x, y) != Colour(actual, x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class WholeFileTest : public ::testing::TestWithParam<WholeFile> {};

TEST_P(WholeFileTest, IsReadWithItsPixels) {
  TempDir dir;
  const std::string path = dir.File(GetParam().fileName);
  const Bytes bytes = GetParam().make();
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(craftedfiles::WriteFile(path, bytes));
  OwnedBitmap expected;
  if (GetParam().lossless) {
    expected.reset(FreeImage_Clone(SmallFlower().get()));
  } else {
    const OwnedBitmap own(FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0));
    ASSERT_TRUE(own);
    FIBITMAP* standard = ToStandardRgbBitmap(own.get());
    expected.reset(standard == own.get() ? FreeImage_Clone(own.get()) : standard);
  }
  ASSERT_TRUE(expected);

  ReadOutcome read;
  const OwnedBitmap bitmap = LoadStandardBitmap(path.c_str(), &InProcessToolkitCodec(), &read);
  ASSERT_TRUE(bitmap) << DescribeReadFailure(read, GetParam().fileName);
  EXPECT_FALSE(read.Failed());
  EXPECT_EQ(read.warning, "");
  EXPECT_TRUE(SamePixels(expected.get(), bitmap.get()));

  ReadOutcome holderRead;
  const std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str(), &holderRead);
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->GetImage()->IsOk()) << DescribeReadFailure(holderRead, GetParam().fileName);
  EXPECT_FALSE(holderRead.Failed());
  const OwnedBitmap shown(WxImageToFreeImage(holder->GetImage(), false));
  EXPECT_TRUE(SamePixels(expected.get(), shown.get()));
}

INSTANTIATE_TEST_SUITE_P(Files, WholeFileTest, ::testing::ValuesIn(kWholeFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Stack Filter and "Filter all images" --------------------------------

// The damaged file's middle 5000 bytes overwritten with other bytes.
Bytes Overwritten(Bytes file) {
  std::uint32_t state = 12345;
  for (std::size_t at = file.size() / 2; at < file.size() / 2 + 5000 && at < file.size(); ++at) {
    state = state * 1103515245u + 12345u;
    file[at] = static_cast<std::uint8_t>(state >> 16);
  }
  return file;
}

struct DamagedAmongWhole {
  const char* name;
  const char* fileName;
  std::function<Bytes()> make;  // 400 x 300, as the whole files
  ReadFailure failure;
};

std::ostream& operator<<(std::ostream& out, const DamagedAmongWhole& file) { return out << file.name; }

const DamagedAmongWhole kDamagedAmongWhole[] = {
    {"BmpCutByOneByte", "b.bmp", [] { const Bytes bmp = UnpaddedBmp(); return Head(bmp, bmp.size() - 1); },
     ReadFailure::EndsEarly},
    {"JpegCutToHalfWithEndMarker", "b.jpg",
     [] {
       Bytes jpeg = Encoded(Flower(400, 300).get(), FIF_JPEG, 90);
       jpeg.resize(jpeg.size() / 2);
       jpeg.insert(jpeg.end(), {0xFF, 0xD9});
       return jpeg;
     },
     ReadFailure::EndsEarly},
    {"JpegWithScanOverwritten", "b.jpg", [] { return Overwritten(Encoded(Flower(400, 300).get(), FIF_JPEG, 90)); },
     ReadFailure::Corrupt},
};

class CutAmongWholeFiles : public ::testing::TestWithParam<DamagedAmongWhole> {
 protected:
  void SetUp() override {
    for (const char* name : {"a.png", "c.png"}) {
      ASSERT_TRUE(craftedfiles::WriteFile(dir_.File(name), Encoded(Flower(400, 300).get(), FIF_PNG)));
    }
    ASSERT_TRUE(craftedfiles::WriteFile(cut_, GetParam().make()));
  }

  TempDir dir_;
  const std::string cut_ = dir_.File(GetParam().fileName);
};

TEST_P(CutAmongWholeFiles, TheStackFilterRefusesTheCutOne) {
  const std::vector<std::string> paths{dir_.File("a.png"), cut_, dir_.File("c.png")};
  const StackResult result = StackImageFiles(paths, nullptr);
  EXPECT_EQ(result.outcome, StackOutcome::UnreadableFile);
  EXPECT_EQ(result.fileIndex, 1u);
  EXPECT_EQ(result.read.failure, GetParam().failure);
  EXPECT_FALSE(result.pixels);
  EXPECT_EQ(DescribeStackFailure(result, paths), Damaged(cut_, GetParam().failure));

  const std::string output = dir_.File("mean.png");
  const testsupport::ProcessResult run = RunCli({"--filter", "stack", "--quiet", paths[0], cut_, paths[2], output});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "quenlor-cli: " + Damaged(cut_, GetParam().failure) + "\n");
  EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"a.png", GetParam().fileName, "c.png"}));
}

TEST_P(CutAmongWholeFiles, FilterAllImagesSkipsTheCutOneAndSaysWhy) {
  FilterSettings settings;
  settings.filterType = FilterType::Standard;
  testsupport::RecordingSink sink;
  const FilterAllFilesSummary summary =
      FilterAllFiles({dir_.File("a.png"), cut_, dir_.File("c.png")}, settings, sink);
  EXPECT_EQ(summary.written, (std::vector<std::string>{dir_.File("a_filtered.jpg"), dir_.File("c_filtered.jpg")}));
  EXPECT_EQ(summary.failed, std::vector<std::size_t>{1});
  ASSERT_EQ(summary.failedReads.size(), 1u);
  EXPECT_EQ(summary.failedReads[0].failure, GetParam().failure);
  EXPECT_EQ(FolderEntries(dir_.path()),
            (std::vector<std::string>{"a.png", "a_filtered.jpg", GetParam().fileName, "c.png", "c_filtered.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Files, CutAmongWholeFiles, ::testing::ValuesIn(kDamagedAmongWhole),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What each reason says -----------------------------------------------------

TEST(ReadOutcome, EachReasonIsOneSentenceThatNamesTheFile) {
  const struct {
    ReadFailure failure;
    int errorNumber;
    const char* sentence;
  } cases[] = {
      {ReadFailure::Missing, ENOENT, "łąka.jpg cannot be read: there is no such file."},
      {ReadFailure::NotAFile, 0, "łąka.jpg cannot be read: it is not a file."},
      {ReadFailure::NoPermission, EACCES, "łąka.jpg cannot be read: permission denied."},
      {ReadFailure::NoPermission, EIO, "łąka.jpg cannot be read: Input/output error."},
      {ReadFailure::TooLarge, 0,
       "łąka.jpg cannot be read: the image is larger than 250 megapixels or 1048576 pixels a side."},
      {ReadFailure::EndsEarly, 0, "łąka.jpg is damaged: it ends before its last row."},
      {ReadFailure::Corrupt, 0, "łąka.jpg is damaged: some of its data is corrupt."},
      {ReadFailure::NotAnImage, 0,
       "łąka.jpg cannot be read: it is not an image file in a format that can be read."},
      {ReadFailure::OutOfMemory, 0, "łąka.jpg cannot be read: there is not enough memory for it."},
      {ReadFailure::None, 0, ""},
  };
  for (const auto& c : cases) {
    ReadOutcome outcome;
    outcome.failure = c.failure;
    outcome.errorNumber = c.errorNumber;
    EXPECT_EQ(DescribeReadFailure(outcome, wxString::FromUTF8("łąka.jpg")).utf8_string(), c.sentence);
  }
}

TEST(ReadOutcome, TheLoadsSayWhatTheyFound) {
  TempDir dir;
  ASSERT_TRUE(craftedfiles::WriteFile(dir.File("notes.CR2"), Bytes{'n', 'o', 't', 'e', 's', '\n'}));
  ASSERT_TRUE(craftedfiles::WriteFile(dir.File("large.png"), craftedfiles::PngClaiming(20000, 20000)));
  ASSERT_TRUE(craftedfiles::WriteFile(dir.File("photo.png"), Small(FIF_PNG)));
  // An error page saved under a photo's name: no image, whatever the name.
  const std::string page = "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n"
                           "<body><h1>Not Found</h1></body></html>\n";
  ASSERT_TRUE(craftedfiles::WriteFile(dir.File("page.jpg"), Bytes(page.begin(), page.end())));
  const struct {
    std::string path;
    ReadFailure failure;
  } cases[] = {
      {dir.File("none.jpg"), ReadFailure::Missing},
      {dir.path(), ReadFailure::NotAFile},
      {dir.File("notes.CR2"), ReadFailure::NotAnImage},
      {dir.File("page.jpg"), ReadFailure::NotAnImage},
      {dir.File("large.png"), ReadFailure::TooLarge},
      {dir.File("photo.png"), ReadFailure::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ReadOutcome holderRead;
    const std::unique_ptr<ImageData> holder = LoadImageFile(c.path.c_str(), &holderRead);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetImage()->IsOk(), c.failure == ReadFailure::None);
    EXPECT_EQ(holderRead.failure, c.failure);
    ReadOutcome bitmapRead;
    const OwnedBitmap bitmap = LoadStandardBitmap(c.path.c_str(), &InProcessToolkitCodec(), &bitmapRead);
    EXPECT_EQ(bool(bitmap), c.failure == ReadFailure::None);
    EXPECT_EQ(bitmapRead.failure, c.failure);
  }
}

}  // namespace
