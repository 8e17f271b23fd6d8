// The checks that run before any image decoder: header sizes read without
// decoding, absurd claims refused, Photoshop run-length data walked, and the
// files that never go to the toolkit's readers.
#include <gtest/gtest.h>
#include <zlib.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/craftedfiles.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/psdstructure.h"
#include "imagefiles/pcxstructure.h"
#include "imagefiles/targastructure.h"
#include "support/bmpwriter.h"
#include "support/testsupport.h"

namespace {

using craftedfiles::AppendBigEndian;
using craftedfiles::AppendLittleEndian;
using craftedfiles::Bytes;
using craftedfiles::PutLittleEndian;
using testsupport::TempDir;

struct Unloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// A small grey bitmap as FreeImage writes it in format.
Bytes Encoded(FREE_IMAGE_FORMAT format, int flags = 0, std::uint32_t width = 16, std::uint32_t height = 16) {
  std::unique_ptr<FIBITMAP, Unloader> bitmap(
      FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24));
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!bitmap || !memory || !FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), flags) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    ADD_FAILURE() << "FreeImage cannot write format " << format;
    return {};
  }
  return Bytes(data, data + size);
}

void PutBigEndian16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value);
}

// ---- Each format's header, claiming any size -------------------------------

// Whether a file of that size is written whole, as a sound file of the
// format holds its pixels; larger claims are patched into a small file's
// header and stand for what the file cannot hold.
bool WrittenWhole(std::uint32_t width, std::uint32_t height) {
  return std::uint64_t{width} * height <= 1'100'000;
}

// A file of format that holds the claimed size's pixels where they are
// few, with the claim patched into its header otherwise.
Bytes EncodedForClaim(FREE_IMAGE_FORMAT format, std::uint32_t width, std::uint32_t height, int flags = 0) {
  return WrittenWhole(width, height) ? Encoded(format, flags, width, height) : Encoded(format, flags);
}

Bytes Bmp(std::uint32_t width, std::uint32_t height) {
  Bytes bmp = EncodedForClaim(FIF_BMP, width, height);
  PutLittleEndian(bmp, 18, width, 4);
  PutLittleEndian(bmp, 22, height, 4);
  return bmp;
}

// The V5 header, which FreeImage does not read: its size is read by the
// checks themselves.
Bytes BmpV5(std::uint32_t width, std::uint32_t height) {
  const bool whole = WrittenWhole(width, height);
  const unsigned pictureWidth = whole ? width : 2;
  const unsigned pictureHeight = whole ? height : 2;
  const bmpwriter::Picture picture{pictureWidth, pictureHeight,
                                   Bytes(std::size_t{pictureWidth} * pictureHeight * 3, 0x60)};
  Bytes bmp = bmpwriter::Write(picture, {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24}).value();
  PutLittleEndian(bmp, 18, width, 4);
  PutLittleEndian(bmp, 22, height, 4);
  return bmp;
}

// The frame header (SOF0) holds height, then width.
// A small claim is a whole file of that size: a JPEG file shorter than the
// blocks its header claims is damaged. A progressive file's header is read
// without decoding its scans.
Bytes JpegWith(int flags, std::uint32_t width, std::uint32_t height) {
  const bool small = width <= 256 && height <= 256;
  Bytes jpeg = small ? Encoded(FIF_JPEG, flags, width, height) : Encoded(FIF_JPEG, flags);
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      PutBigEndian16(jpeg, i + 5, height);
      PutBigEndian16(jpeg, i + 7, width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

Bytes Jpeg(std::uint32_t width, std::uint32_t height) { return JpegWith(90, width, height); }
Bytes ProgressiveJpeg(std::uint32_t width, std::uint32_t height) {
  return JpegWith(90 | JPEG_PROGRESSIVE, width, height);
}

// The first directory's width and length entries, short or long.
Bytes Tiff(std::uint32_t width, std::uint32_t height, int flags = TIFF_NONE) {
  const Bytes tiff = EncodedForClaim(FIF_TIFF, width, height, flags);
  return craftedfiles::WithFirstTiffValue(craftedfiles::WithFirstTiffValue(tiff, 256, width), 257, height);
}

Bytes Targa(std::uint32_t width, std::uint32_t height) {
  Bytes tga = EncodedForClaim(FIF_TARGA, width, height);
  PutLittleEndian(tga, 12, width, 2);
  PutLittleEndian(tga, 14, height, 2);
  return tga;
}

Bytes Pnm(std::uint32_t width, std::uint32_t height) {
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes pnm(header.begin(), header.end());
  const std::uint64_t pixels = WrittenWhole(width, height) ? std::uint64_t{width} * height : 21;
  pnm.resize(pnm.size() + 3 * pixels + 1, 0x80);
  return pnm;
}

// A GIF whose logical screen is small; the frame, after a control
// extension and a comment, claims the size.
Bytes Gif(std::uint32_t width, std::uint32_t height) {
  Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
  AppendLittleEndian(gif, 4, 2);
  AppendLittleEndian(gif, 4, 2);
  gif.insert(gif.end(), {0x80, 0, 0});                       // a global table of 2 colours
  gif.insert(gif.end(), {0, 0, 0, 255, 255, 255});
  gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});     // graphic control
  gif.insert(gif.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});  // comment
  gif.push_back(0x2C);
  AppendLittleEndian(gif, 0, 4);  // left, top
  AppendLittleEndian(gif, width, 2);
  AppendLittleEndian(gif, height, 2);
  gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});  // image data, trailer
  return gif;
}

Bytes Dds(std::uint32_t width, std::uint32_t height) {
  Bytes dds{'D', 'D', 'S', ' '};
  AppendLittleEndian(dds, 124, 4);     // header size
  AppendLittleEndian(dds, 0x100F, 4);  // caps, height, width, pitch, pixel format
  AppendLittleEndian(dds, height, 4);
  AppendLittleEndian(dds, width, 4);
  AppendLittleEndian(dds, width * 4, 4);
  dds.resize(4 + 72, 0);                // depth, mipmaps, reserved
  AppendLittleEndian(dds, 32, 4);       // pixel format: size
  AppendLittleEndian(dds, 0x41, 4);     // RGB with alpha
  AppendLittleEndian(dds, 0, 4);        // no compression code
  AppendLittleEndian(dds, 32, 4);       // bits
  for (std::uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) AppendLittleEndian(dds, mask, 4);
  AppendLittleEndian(dds, 0x1000, 4);   // texture
  dds.resize(128 + (WrittenWhole(width, height) ? std::size_t{width} * height * 4 : 256), 0x40);
  return dds;
}

// A Sun raster file of 24-bit rows, padded to 16 bits, whole where the
// claim is small.
Bytes SunRaster(std::uint32_t width, std::uint32_t height) {
  Bytes ras;
  const std::uint32_t row = (width * 24 + 15) / 16 * 2;
  for (std::uint32_t value : {0x59A66A95u, width, height, 24u, row * height, 1u, 0u, 0u}) {
    AppendBigEndian(ras, value, 4);
  }
  ras.resize(ras.size() + (WrittenWhole(width, height) ? std::size_t{row} * height : 256), 0x40);
  return ras;
}

// FreeImage's Radiance or float-map file of a 16 x 16 grey picture, made
// of floating-point colours, with the claimed size written into its header
// where it differs.
Bytes FloatPicture(FREE_IMAGE_FORMAT format, std::uint32_t width, std::uint32_t height) {
  std::unique_ptr<FIBITMAP, Unloader> grey(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24));
  std::unique_ptr<FIBITMAP, Unloader> floats(grey ? FreeImage_ConvertToRGBF(grey.get()) : nullptr);
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!floats || !memory || !FreeImage_SaveToMemory(format, floats.get(), memory.get(), 0) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    ADD_FAILURE() << "FreeImage cannot write format " << format;
    return {};
  }
  return Bytes(data, data + size);
}

// The Radiance header's resolution line replaced by one of the claim.
Bytes RadianceClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes hdr = FloatPicture(FIF_HDR, 16, 16);
  const std::string old = "-Y 16 +X 16\n";
  const std::string claim = "-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
  const auto at = std::search(hdr.begin(), hdr.end(), old.begin(), old.end());
  if (at == hdr.end()) {
    ADD_FAILURE() << "no resolution line";
    return hdr;
  }
  const std::size_t offset = static_cast<std::size_t>(at - hdr.begin());
  hdr.erase(at, at + static_cast<std::ptrdiff_t>(old.size()));
  hdr.insert(hdr.begin() + static_cast<std::ptrdiff_t>(offset), claim.begin(), claim.end());
  return hdr;
}

Bytes Sgi(std::uint32_t width, std::uint32_t height) {
  Bytes sgi;
  AppendBigEndian(sgi, 474, 2);
  sgi.insert(sgi.end(), {0, 1});  // uncompressed, one byte per sample
  AppendBigEndian(sgi, 3, 2);     // dimensions
  AppendBigEndian(sgi, width, 2);
  AppendBigEndian(sgi, height, 2);
  AppendBigEndian(sgi, 3, 2);  // channels
  AppendBigEndian(sgi, 0, 4);
  AppendBigEndian(sgi, 255, 4);
  sgi.resize(512 + 256, 0x40);
  return sgi;
}

// A Photoshop file of 3 channels, 8 bits; compression 0 or 1; for
// run-length data the rows and their byte counts as given.
Bytes Psd(std::uint32_t width, std::uint32_t height, int compression = 0) {
  Bytes psd{'8', 'B', 'P', 'S'};
  AppendBigEndian(psd, 1, 2);
  psd.resize(psd.size() + 6, 0);
  AppendBigEndian(psd, 3, 2);
  AppendBigEndian(psd, height, 4);
  AppendBigEndian(psd, width, 4);
  AppendBigEndian(psd, 8, 2);
  AppendBigEndian(psd, 3, 2);  // RGB
  for (int section = 0; section < 3; ++section) AppendBigEndian(psd, 0, 4);
  AppendBigEndian(psd, compression, 2);
  return psd;
}

// With all its raw rows when they are few; an absurd claim gets none.
Bytes PsdWithRawData(std::uint32_t width, std::uint32_t height) {
  Bytes psd = Psd(width, height);
  const std::uint64_t bytes = std::uint64_t{width} * height * 3;
  if (bytes <= 1'000'000) psd.resize(psd.size() + bytes, 0x42);
  return psd;
}

struct HeaderFormat {
  const char* name;
  const char* fileName;
  std::function<Bytes(std::uint32_t width, std::uint32_t height)> build;
};

std::ostream& operator<<(std::ostream& out, const HeaderFormat& format) { return out << format.name; }

const HeaderFormat kHeaderFormats[] = {
    {"Png", "claim.png", [](std::uint32_t w, std::uint32_t h) { return craftedfiles::PngClaiming(w, h, 1); }},
    {"Bmp", "claim.bmp", Bmp},   {"BmpV5", "claim.bmp", BmpV5}, {"Jpeg", "claim.jpg", Jpeg},
    {"ProgressiveJpeg", "claim.jpg", ProgressiveJpeg},
    {"Tiff", "claim.tif", [](std::uint32_t w, std::uint32_t h) { return Tiff(w, h); }},
    {"Targa", "claim.tga", Targa}, {"Pnm", "claim.ppm", Pnm},  {"Gif", "claim.gif", Gif},
    {"Dds", "claim.dds", Dds},   {"Sgi", "claim.sgi", Sgi},   {"Psd", "claim.psd", PsdWithRawData},
};

class HeaderClaimTest : public ::testing::TestWithParam<HeaderFormat> {
 protected:
  std::string Write(std::uint32_t width, std::uint32_t height) {
    const std::string path = dir_.File(GetParam().fileName);
    EXPECT_TRUE(craftedfiles::WriteFile(path, GetParam().build(width, height)));
    return path;
  }
  TempDir dir_;
};

TEST_P(HeaderClaimTest, ReadsTheSizeAndAcceptsAnOrdinaryOne) {
  const std::string path = Write(64, 48);
  const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(path.c_str());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 64u);
  EXPECT_EQ(size->height, 48u);
  EXPECT_TRUE(ImageFileIsAcceptable(path.c_str()));
}

// 400 megapixels: more than any photograph, and allocatable, so only the
// check stands between the claim and a 1.2 GB bitmap.
TEST_P(HeaderClaimTest, RefusesAnAbsurdClaimAndSoDoesTheLoad) {
  const std::string path = Write(20000, 20000);
  const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(path.c_str());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 20000u);
  EXPECT_EQ(size->height, 20000u);
  EXPECT_FALSE(ImageFileIsAcceptable(path.c_str()));
  EXPECT_FALSE(ToolkitMayReadFile(path.c_str()));
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  EXPECT_FALSE(holder->GetImage()->IsOk());
}

INSTANTIATE_TEST_SUITE_P(Formats, HeaderClaimTest, ::testing::ValuesIn(kHeaderFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderClaim, RefusesASideLongerThanTheLimitWhateverThePixelCount) {
  TempDir dir;
  const std::string path = dir.File("row.bmp");
  ASSERT_TRUE(craftedfiles::WriteFile(path, Bmp(kMaxImageSide + 1, 1)));
  ASSERT_TRUE(ReadImageHeaderSize(path.c_str()));
  EXPECT_FALSE(ImageFileIsAcceptable(path.c_str()));
  ASSERT_TRUE(craftedfiles::WriteFile(path, Bmp(kMaxImageSide, 1)));
  EXPECT_TRUE(ImageFileIsAcceptable(path.c_str()));
}

TEST(HeaderClaim, UnknownContentIsLeftToTheDecoders) {
  TempDir dir;
  const std::string path = dir.File("notes.txt");
  ASSERT_TRUE(craftedfiles::WriteFile(path, {'h', 'e', 'l', 'l', 'o'}));
  EXPECT_FALSE(ReadImageHeaderSize(path.c_str()));
  EXPECT_TRUE(ImageFileIsAcceptable(path.c_str()));
}

// ---- What a file can hold ---------------------------------------------------

// A black PNG of width x height, compressed as tightly as deflate goes, a
// row at a time: the file holds every one of its pixels.
Bytes BlackPng(std::uint32_t width, std::uint32_t height) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  AppendBigEndian(header, width, 4);
  AppendBigEndian(header, height, 4);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  craftedfiles::AppendPngChunk(png, "IHDR", header);
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return {};
  std::vector<Bytef> row(1 + std::size_t{width} * 3, 0);
  Bytes compressed;
  Bytef out[1 << 16];
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    stream.next_in = row.data();
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      stream.next_out = out;
      stream.avail_out = sizeof out;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.insert(compressed.end(), out, out + (sizeof out - stream.avail_out));
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  craftedfiles::AppendPngChunk(png, "IDAT", compressed);
  craftedfiles::AppendPngChunk(png, "IEND", {});
  return png;
}

Bytes Anymap(const std::string& header, std::size_t dataBytes) {
  Bytes anymap(header.begin(), header.end());
  anymap.resize(anymap.size() + dataBytes, '1');
  return anymap;
}

struct HoldCase {
  const char* name;
  const char* fileName;
  std::function<Bytes()> build;
  ReadFailure found;
  // The size known ahead of decoding: 0 x 0 for none.
  std::uint32_t heldWidth;
  std::uint32_t heldHeight;
  // Whether the holder is to read the file to its pixels as well.
  bool loads = false;
};

std::ostream& operator<<(std::ostream& out, const HoldCase& c) { return out << c.name; }

const HoldCase kHoldCases[] = {
    // 240 megapixels of one colour in about 2 MB: a real file, within the
    // limits, that holds every pixel it claims.
    {"OneColourPngOf240Megapixels", "black.png", [] { return BlackPng(16000, 15000); }, ReadFailure::None, 16000, 15000},
    {"PngOneRowOfMany", "rows.png", [] { return craftedfiles::PngClaiming(16000, 15000, 1); }, ReadFailure::EndsEarly, 0, 0},
    {"BinaryAnymapWhole", "whole.ppm", [] { return Anymap("P6\n# made here\n8 4\n255\n", 8 * 4 * 3); },
     ReadFailure::None, 8, 4, true},
    {"BinaryAnymapAByteShort", "short.ppm", [] { return Anymap("P6\n8 4\n255\n", 8 * 4 * 3 - 1); },
     ReadFailure::EndsEarly, 0, 0},
    {"SixteenBitAnymapNeedsTwoBytesASample", "deep.pgm", [] { return Anymap("P5 8 4 65535\n", 8 * 4); },
     ReadFailure::EndsEarly, 0, 0},
    {"BilevelAnymapWhole", "bits.pbm", [] { return Anymap("P4\n9 4\n", 2 * 4); }, ReadFailure::None, 9, 4, true},
    {"PlainAnymapWithoutRoomForItsNumbers", "plain.pgm", [] { return Anymap("P2\n8 4\n255\n", 20); },
     ReadFailure::EndsEarly, 0, 0},
    {"GifWhoseCodesCannotFillItsFrame", "frame.gif", [] { return Gif(16000, 15000); }, ReadFailure::EndsEarly, 0, 0},
    {"GifOfASmallFrame", "frame.gif", [] { return Gif(64, 48); }, ReadFailure::None, 64, 48},
    {"BmpWhole", "whole.bmp", [] { return Bmp(64, 48); }, ReadFailure::None, 64, 48, true},
    {"TargaWhole", "whole.tga", [] { return Targa(64, 48); }, ReadFailure::None, 64, 48, true},
    {"TiffWhole", "whole.tif", [] { return Tiff(64, 48); }, ReadFailure::None, 64, 48, true},
    {"TiffDeflatedWhole", "deflated.tif", [] { return Tiff(64, 48, TIFF_DEFLATE); }, ReadFailure::None, 64, 48, true},
    // The directory of a 16 x 16 file claiming more: it lists too few strips.
    {"TiffListingTooFewStrips", "strips.tif", [] { return Tiff(1600, 1500); }, ReadFailure::EndsEarly, 0, 0},
    {"TiffStripPastTheEnd", "past.tif",
     [] {
       const Bytes tiff = Tiff(64, 48);
       return craftedfiles::WithFirstTiffValue(tiff, 279, static_cast<std::uint32_t>(tiff.size()));  // the first strip's length
     },
     ReadFailure::EndsEarly, 0, 0},
    // Formats without a bound known here are left to their readers, and
    // their size is not trusted ahead of the decode.
    {"SgiIsNotBounded", "claim.sgi", [] { return Sgi(64, 48); }, ReadFailure::None, 0, 0},
    {"DdsWhole", "whole.dds", [] { return Dds(64, 48); }, ReadFailure::None, 64, 48, true},
    {"DdsClaimingMore", "claim.dds", [] { return Dds(16000, 15000); }, ReadFailure::EndsEarly, 0, 0},
    {"SunRasterWhole", "whole.ras", [] { return SunRaster(64, 48); }, ReadFailure::None, 64, 48, true},
    {"SunRasterClaimingMore", "claim.ras", [] { return SunRaster(16000, 15000); }, ReadFailure::EndsEarly, 0, 0},
    {"RadianceWhole", "whole.hdr", [] { return FloatPicture(FIF_HDR, 64, 48); }, ReadFailure::None, 64, 48, true},
    {"RadianceClaimingMore", "claim.hdr", [] { return RadianceClaiming(16000, 15000); }, ReadFailure::EndsEarly, 0, 0},
    {"FloatMapWhole", "whole.pfm", [] { return FloatPicture(FIF_PFM, 64, 48); }, ReadFailure::None, 64, 48, true},
    {"FloatMapAByteShort",
     "short.pfm",
     [] {
       Bytes pfm = FloatPicture(FIF_PFM, 64, 48);
       pfm.pop_back();
       return pfm;
     },
     ReadFailure::EndsEarly, 0, 0},
};

class HoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HoldTest, TheFileIsJudgedByWhatItCanHold) {
  TempDir dir;
  const std::string path = dir.File(GetParam().fileName);
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().build()));
  EXPECT_EQ(CheckImageFileBeforeDecoding(path.c_str()), GetParam().found);
  const std::optional<ImageHeaderSize> held = ReadSizeTheFileHolds(path.c_str());
  EXPECT_EQ(held ? held->width : 0u, GetParam().heldWidth);
  EXPECT_EQ(held ? held->height : 0u, GetParam().heldHeight);
  if (GetParam().loads) {
    const std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
    ASSERT_TRUE(holder && holder->GetImage()->IsOk());
    EXPECT_EQ(holder->GetImage()->GetWidth(), int(GetParam().heldWidth));
    EXPECT_EQ(holder->GetImage()->GetHeight(), int(GetParam().heldHeight));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HoldTest, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Photoshop run-length data ---------------------------------------------

// 8 x 6 pixels, 3 channels: 18 rows of 8 bytes each when unpacked.
constexpr std::uint32_t kPsdWidth = 8;
constexpr std::uint32_t kPsdHeight = 6;
constexpr std::uint32_t kPsdRows = 3 * kPsdHeight;

Bytes RunLengthPsd(const std::function<Bytes(std::uint32_t row)>& packRow, std::size_t cutTo = 0) {
  Bytes psd = Psd(kPsdWidth, kPsdHeight, 1);
  std::vector<Bytes> rows;
  for (std::uint32_t row = 0; row < kPsdRows; ++row) rows.push_back(packRow(row));
  for (const Bytes& row : rows) AppendBigEndian(psd, row.size(), 2);
  for (const Bytes& row : rows) psd.insert(psd.end(), row.begin(), row.end());
  if (cutTo != 0) psd.resize(cutTo);
  return psd;
}

// Eight literal bytes: a sound row.
Bytes LiteralRow(std::uint32_t row) {
  Bytes packed{kPsdWidth - 1};
  for (std::uint32_t x = 0; x < kPsdWidth; ++x) packed.push_back(static_cast<std::uint8_t>(row * 10 + x));
  return packed;
}

struct PsdCase {
  const char* name;
  Bytes file;
  bool sound;
};

std::ostream& operator<<(std::ostream& out, const PsdCase& c) { return out << c.name; }

// The header, three empty sections and the compression word.
constexpr std::size_t kPsdTableStart = 26 + 12 + 2;

const PsdCase kPsdCases[] = {
    {"LiteralRows", RunLengthPsd(LiteralRow), true},
    {"RepeatedRows", RunLengthPsd([](std::uint32_t) { return Bytes{0xF9, 0x42}; }), true},  // 8 x 0x42
    {"RowsWithPadding", RunLengthPsd([](std::uint32_t) { return Bytes{0x80, 0xF9, 0x42}; }), true},
    {"RowsUnpackingShort", RunLengthPsd([](std::uint32_t) { return Bytes{0x02, 1, 2, 3}; }), false},
    {"RowsUnpackingLong", RunLengthPsd([](std::uint32_t) { return Bytes{0xF8, 0x42}; }), false},
    // Found by fuzzing: a row of no bytes made FreeImage copy -1 bytes.
    {"EmptyRow", RunLengthPsd([](std::uint32_t row) { return row == 1 ? Bytes{} : LiteralRow(row); }), false},
    {"RawImageData",
     [] {
       Bytes psd = Psd(kPsdWidth, kPsdHeight, 0);
       psd.resize(psd.size() + kPsdRows * kPsdWidth, 0x42);
       return psd;
     }(),
     true},
    {"CutInsideTheTable", RunLengthPsd(LiteralRow, kPsdTableStart + 3), false},
    {"CutAfterTheTable", RunLengthPsd(LiteralRow, kPsdTableStart + 2 * kPsdRows), false},
    {"CutInsideTheLastRow", RunLengthPsd(LiteralRow, kPsdTableStart + 2 * kPsdRows + 9 * kPsdRows - 2), false},
    {"LiteralRunPastItsRow",
     RunLengthPsd([](std::uint32_t) { return Bytes{kPsdWidth - 1, 1, 2, 3}; }), false},
    {"RepeatWithoutItsByte", RunLengthPsd([](std::uint32_t) { return Bytes{0xF9}; }), false},
    // Found by fuzzing: FreeImage copied a negative length for this width.
    {"WidthBeyondTheFormat",
     [] {
       Bytes psd = Psd(0xFFFFFF08, 255, 0);
       psd.insert(psd.end(), {0xca, 0xca, 0xca, 0xca, 0xca, 0xca, 0xca, 0x65});
       return psd;
     }(),
     false},
    {"NoChannels",
     [] {
       Bytes psd = RunLengthPsd(LiteralRow);
       psd[13] = 0;
       return psd;
     }(),
     false},
    {"RawDataCutShort",
     [] {
       Bytes psd = Psd(kPsdWidth, kPsdHeight, 0);
       psd.resize(psd.size() + kPsdRows * kPsdWidth - 1, 0x42);
       return psd;
     }(),
     false},
    {"NoCompressionWord",
     [] {
       Bytes psd = Psd(kPsdWidth, kPsdHeight);
       psd.resize(psd.size() - 2);
       return psd;
     }(),
     false},
};

class PsdStructureTest : public ::testing::TestWithParam<PsdCase> {};

// Under AddressSanitizer, a file that got past the check wrongly would end
// the test with FreeImage's overflow report.
TEST_P(PsdStructureTest, OnlySoundRunLengthDataReachesFreeImage) {
  TempDir dir;
  const std::string path = dir.File("layers.psd");
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().file));
  EXPECT_EQ(PsdImageDataIsSound(path.c_str()), GetParam().sound);
  EXPECT_EQ(ImageFileIsAcceptable(path.c_str()), GetParam().sound);
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  const wxImage& image = *holder->GetImage();
  if (!GetParam().sound) {
    EXPECT_FALSE(image.IsOk());
    return;
  }
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), int(kPsdWidth));
  EXPECT_EQ(image.GetHeight(), int(kPsdHeight));
}

INSTANTIATE_TEST_SUITE_P(Files, PsdStructureTest, ::testing::ValuesIn(kPsdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PsdStructure, SoundRowsDecodeToTheirBytes) {
  TempDir dir;
  const std::string path = dir.File("layers.psd");
  ASSERT_TRUE(craftedfiles::WriteFile(path, RunLengthPsd(LiteralRow)));
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder && holder->GetImage()->IsOk());
  const wxImage& image = *holder->GetImage();
  // Rows 0..5 are red, 6..11 green, 12..17 blue.
  for (std::uint32_t y = 0; y < kPsdHeight; ++y) {
    for (std::uint32_t x = 0; x < kPsdWidth; ++x) {
      EXPECT_EQ(image.GetRed(x, y), y * 10 + x);
      EXPECT_EQ(image.GetGreen(x, y), (kPsdHeight + y) * 10 + x);
      EXPECT_EQ(image.GetBlue(x, y), (2 * kPsdHeight + y) * 10 + x);
    }
  }
}

// ---- Targa headers -----------------------------------------------------------

struct TargaCase {
  const char* name;
  std::function<Bytes()> build;
  bool sound;
};

std::ostream& operator<<(std::ostream& out, const TargaCase& c) { return out << c.name; }

// A FreeImage Targa of 16 x 16 with an identification field of length bytes.
Bytes TargaWithIdentification(std::uint8_t length) {
  Bytes tga = Encoded(FIF_TARGA);
  tga[0] = length;
  tga.insert(tga.begin() + 18, length, 'i');
  return tga;
}

const TargaCase kTargaCases[] = {
    {"Plain", [] { return Encoded(FIF_TARGA); }, true},
    {"WithIdentificationField", [] { return TargaWithIdentification(40); }, true},
    // Found by fuzzing: an identification field of 44 bytes in a file of 34
    // made FreeImage return a bitmap without valid pixel storage.
    {"IdentificationPastTheEnd",
     [] {
       return Bytes{0x2c, 0x00, 0x0a, 0x00, 0x40, 0x42, 0x55, 0x45, 0x47, 0x20, 0x52, 0x41,
                    0x57, 0x00, 0x06, 0x00, 0x20, 0x08, 0x07, 0xaf, 0xc8, 0x00, 0x00, 0x0a,
                    0x00, 0x44, 0x42, 0x55, 0x45, 0x47, 0x20, 0x52, 0x00, 0x41};
     },
     false},
    {"ColourMapPastTheEnd",
     [] {
       Bytes tga{0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 16, 0, 16, 0, 8, 0};  // 256 colours
       tga.resize(tga.size() + 3 * 255, 0x40);
       return tga;
     },
     false},
    {"HeaderOnly",
     [] {
       Bytes tga = Encoded(FIF_TARGA);
       tga.resize(18);
       return tga;
     },
     false},
    // Found by fuzzing: FreeImage's header-only load of a header cut short
    // gave a size, or none, as its memory happened to hold.
    {"HeaderCutShort",
     [] { return Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0x31, 0x2f, 0x2a, 0x20, 0x20, 0, 0x30}; },
     false},
    {"RunLengths", [] { return Encoded(FIF_TARGA, TARGA_SAVE_RLE); }, true},
    // Found by fuzzing: FreeImage's run-length reader reads ahead the rest of
    // the file divided by the rows at a time; 13 bytes for 31 rows make that
    // nothing, and it read outside its empty buffer.
    {"RunLengthsInFewerBytesThanRows",
     [] {
       Bytes tga{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 31, 0, 32, 0};  // 8 x 31, 32 bits
       tga.insert(tga.end(), {0x01, 0x01, 0x20, 0x20, 0x20, 0x30, 0x31, 0x2f, 0x2a, 0x20, 0xc8, 0x00, 0x30});
       return tga;
     },
     false},
};

class TargaStructureTest : public ::testing::TestWithParam<TargaCase> {};

// Under AddressSanitizer (which returns null for impossible allocations,
// as the system does), a file that got past the check wrongly crashes.
TEST_P(TargaStructureTest, OnlyHeadersThatFitReachFreeImage) {
  TempDir dir;
  const std::string path = dir.File("picture.tga");
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().build()));
  EXPECT_EQ(TargaHeaderIsSound(path.c_str()), GetParam().sound);
  EXPECT_EQ(ImageFileIsAcceptable(path.c_str()), GetParam().sound);
  // No size is read from a header that the check refuses.
  if (!GetParam().sound) {
    EXPECT_FALSE(ReadImageHeaderSize(path.c_str()));
  }
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->GetImage()->IsOk(), GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Files, TargaStructureTest, ::testing::ValuesIn(kTargaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A black image of width x height as the toolkit's writer of type encodes it.
Bytes ToolkitEncodedBlack(int width, int height, wxBitmapType type) {
  wxImage image(width, height, true);
  wxMemoryOutputStream out;
  if (!image.SaveFile(out, type)) ADD_FAILURE() << "the toolkit cannot write type " << type;
  Bytes bytes(out.GetLength());
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// ---- PCX headers --------------------------------------------------------------

// A 24-bit PCX of 16 x 16 as the toolkit writes it: three planes of 8 bits.
Bytes ToolkitPcx() { return ToolkitEncodedBlack(16, 16, wxBITMAP_TYPE_PCX); }

Bytes PcxWithBytesPerLine(std::uint32_t bytesPerLine) {
  Bytes pcx = ToolkitPcx();
  PutLittleEndian(pcx, 66, bytesPerLine, 2);
  return pcx;
}

struct PcxCase {
  const char* name;
  std::function<Bytes()> build;
  bool sound;
};

std::ostream& operator<<(std::ostream& out, const PcxCase& c) { return out << c.name; }

const PcxCase kPcxCases[] = {
    {"AsTheToolkitWritesIt", ToolkitPcx, true},
    // Found by fuzzing: FreeImage's reader takes each pixel from its place
    // in every plane's line, past a buffer of fewer bytes per line than a
    // row needs.
    {"LinesShorterThanARow", [] { return PcxWithBytesPerLine(15); }, false},
    {"NoBytesPerLine", [] { return PcxWithBytesPerLine(0); }, false},
};

class PcxStructureTest : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxStructureTest, OnlyLinesThatHoldARowReachTheReaders) {
  TempDir dir;
  const std::string path = dir.File("picture.pcx");
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().build()));
  ASSERT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_PCX);
  EXPECT_EQ(PcxHeaderIsSound(path.c_str()), GetParam().sound);
  EXPECT_EQ(ImageFileIsAcceptable(path.c_str()), GetParam().sound);
  EXPECT_EQ(ToolkitMayReadFile(path.c_str()), GetParam().sound);
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->GetImage()->IsOk(), GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Files, PcxStructureTest, ::testing::ValuesIn(kPcxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files the toolkit's readers never see ----------------------------------

struct ToolkitCase {
  const char* name;
  const char* fileName;
  std::function<Bytes()> build;
  bool toolkitMayRead;
  int loadsWidth;  // 0: does not load
};

std::ostream& operator<<(std::ostream& out, const ToolkitCase& c) { return out << c.name; }

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A cursor: the toolkit reads and writes it, FreeImage reads no cursors.
Bytes Cursor() { return ToolkitEncodedBlack(5, 4, wxBITMAP_TYPE_CUR); }

// The cursor with a field of its first image's info header replaced.
Bytes CursorWithImageField(std::size_t field, std::uint32_t value) {
  Bytes cursor = Cursor();
  const std::uint32_t image = cursor.at(18) | cursor.at(19) << 8 | cursor.at(20) << 16 | cursor.at(21) << 24;
  PutLittleEndian(cursor, image + field, value, 4);
  return cursor;
}

// An animated cursor of two frames, each the cursor above.
Bytes AnimatedCursor() {
  auto chunk = [](const char* id, const Bytes& data) {
    Bytes bytes(id, id + 4);
    AppendLittleEndian(bytes, data.size(), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) bytes.push_back(0);
    return bytes;
  };
  Bytes header;  // size, frames, steps, width, height, bits, planes, rate, flags (icons)
  for (std::uint32_t value : {36u, 2u, 2u, 5u, 4u, 24u, 1u, 10u, 1u}) AppendLittleEndian(header, value, 4);
  Bytes frames{'f', 'r', 'a', 'm'};
  for (int i = 0; i < 2; ++i) {
    const Bytes icon = chunk("icon", Cursor());
    frames.insert(frames.end(), icon.begin(), icon.end());
  }
  Bytes content{'A', 'C', 'O', 'N'};
  for (const Bytes& part : {chunk("anih", header), chunk("LIST", frames)}) {
    content.insert(content.end(), part.begin(), part.end());
  }
  return chunk("RIFF", content);
}

const ToolkitCase kToolkitCases[] = {
    // The toolkit's reader would divide by the maximum value 0.
    {"AnymapWithMaximumZero", "zero.pgm", [] { return Text("P2\n2 2\n0\n1 2 3 4\n"); }, false, 0},
    // Its check of the content recurses once per comment line.
    {"FloodOfCommentLines", "comments.dat",
     [] {
       std::string text;
       for (int i = 0; i < 3'000'000; ++i) text += "#\n";
       return Text(text + "P2\n2 2\n255\n1 2 3 4\n");
     },
     false, 0},
    // Found by fuzzing: FreeImage does not take "GIF89C" for a GIF; the
    // toolkit's decoder, which checks only "GIF", crashes on it.
    {"DamagedGifSignature", "frames.gif",
     [] {
       return Bytes{0x47, 0x49, 0x46, 0x38, 0x39, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0xcd, 0x00, 0x04,
                    0x00, 0x21, 0xf9, 0x04, 0x08, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x40, 0x00, 0x00, 0x08, 0x00,
                    0x06, 0x00, 0x80, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x2d, 0x45, 0x32, 0x2e, 0x30, 0x03,
                    0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x08, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x40, 0x00,
                    0x00, 0x08, 0x00, 0x06, 0x00, 0x80, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x02, 0x0a, 0x84, 0x8f,
                    0xa9, 0x10, 0xc1, 0x0d, 0xa3, 0x9c, 0xad, 0x00, 0x00, 0x3b};
     },
     false, 0},
    {"AnymapStillLoadsThroughFreeImage", "grey.pgm", [] { return Text("P2\n2 2\n255\n0 64 128 255\n"); }, false, 2},
    {"CursorLoadsThroughTheToolkit", "pointer.cur", Cursor, true, 5},
    // Found by fuzzing: the cursor reader makes no image of no columns and
    // then uses it (an assertion, a message box for the user); one row is
    // no image either, as the mask takes half of the rows.
    {"CursorWithoutColumns", "empty.cur", [] { return CursorWithImageField(4, 0); }, false, 0},
    {"CursorWithOneRow", "flat.cur", [] { return CursorWithImageField(8, 1); }, false, 0},
    {"CursorWithANegativeWidth", "mirror.cur", [] { return CursorWithImageField(4, 0xFFFFFFFBu); }, false, 0},
    // The run-length decoder that BMP files showed to write outside the
    // image serves cursors as well; no cursor is run-length encoded.
    {"RunLengthCursor", "packed.cur", [] { return CursorWithImageField(16, 1); }, false, 0},
    // The toolkit's reader makes its colour table as long as the palette
    // and looks each pixel up in it unchecked. With one colour the pixels
    // start with the two-colour palette's second entry, which names colour 1.
    {"CursorPixelsPastItsPalette", "short.cur", [] { return CursorWithImageField(32, 1); }, false, 0},
    {"CursorImagePastTheEnd", "cut.cur",
     [] {
       Bytes cursor = Cursor();
       PutLittleEndian(cursor, 18, cursor.size() + 1, 4);
       return cursor;
     },
     false, 0},
    // Found by fuzzing: the animated cursor reader asserts on frame indices
    // beyond its frames. Animated cursors stay out, sound ones too.
    {"AnimatedCursorStaysOut", "pointer.ani", AnimatedCursor, false, 0},
};

class ToolkitFallbackTest : public ::testing::TestWithParam<ToolkitCase> {};

TEST_P(ToolkitFallbackTest, DecidesAndLoadsWithoutACrash) {
  TempDir dir;
  const std::string path = dir.File(GetParam().fileName);
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().build()));
  EXPECT_EQ(ToolkitMayReadFile(path.c_str()), GetParam().toolkitMayRead);
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  const wxImage& image = *holder->GetImage();
  if (GetParam().loadsWidth == 0) {
    EXPECT_FALSE(image.IsOk());
  } else {
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), GetParam().loadsWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ToolkitFallbackTest, ::testing::ValuesIn(kToolkitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader is named by the file's content, whatever its name; of the
// formats FreeImage reads as well, only those whose toolkit readers survived
// fuzzing, and only with a size claim that could be read.
TEST(ToolkitFallback, NamesTheReaderByContent) {
  struct Case {
    const char* name;
    Bytes bytes;
    wxBitmapType reader;
  };
  Bytes icon = Cursor();
  icon.at(2) = 1;  // the same image in an icon file
  // A JPEG whose scan lost its last bytes: libjpeg would make them up, and
  // so would the toolkit's reader, without a word.
  Bytes cutJpeg = Encoded(FIF_JPEG, 90, 64, 48);
  cutJpeg.erase(cutJpeg.end() - 6, cutJpeg.end() - 2);
  Bytes unreadablePngHeader = craftedfiles::PngClaiming(64, 48);
  unreadablePngHeader.at(29) ^= 0xFF;  // the header chunk's checksum
  const Case cases[] = {
      {"BmpV5", BmpV5(64, 48), wxBITMAP_TYPE_BMP},
      {"Cursor", Cursor(), wxBITMAP_TYPE_CUR},
      {"Icon", icon, wxBITMAP_TYPE_ICO},
      {"Png", craftedfiles::PngClaiming(64, 48), wxBITMAP_TYPE_PNG},
      {"Jpeg", Encoded(FIF_JPEG, 90), wxBITMAP_TYPE_JPEG},
      {"JpegWhoseScanEndsEarly", cutJpeg, wxBITMAP_TYPE_INVALID},
      {"Tiff", Encoded(FIF_TIFF), wxBITMAP_TYPE_TIF},
      {"PngWhoseHeaderCannotBeRead", unreadablePngHeader, wxBITMAP_TYPE_INVALID},
      {"Anymap", Pnm(8, 8), wxBITMAP_TYPE_INVALID},
      {"Gif", Gif(8, 8), wxBITMAP_TYPE_INVALID},
      {"Targa", Targa(16, 16), wxBITMAP_TYPE_INVALID},
      {"AnimatedCursor", AnimatedCursor(), wxBITMAP_TYPE_INVALID},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("named.dat");
    ASSERT_TRUE(craftedfiles::WriteFile(path, c.bytes));
    EXPECT_EQ(ToolkitReaderFor(path.c_str()), c.reader);
  }
}

// The animated cursor of the table is sound: the toolkit reads it, and it
// stays out all the same.
TEST(ToolkitFallback, TheAnimatedCursorKeptOutIsOneTheToolkitReads) {
  const Bytes animated = AnimatedCursor();
  wxMemoryInputStream stream(animated.data(), animated.size());
  wxImage image;
  ASSERT_TRUE(image.LoadFile(stream, wxBITMAP_TYPE_ANI));
  EXPECT_EQ(image.GetWidth(), 5);
}

}  // namespace
