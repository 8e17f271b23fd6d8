// Writes the seed corpora of the fuzz targets: tiny images in every format
// and pixel layout the program reads, and a few settings files. Made at
// build time, so no binary file lives in the repository and no photograph
// is involved.
//
// Usage: quenlor_fuzz_seeds IMAGE_FOLDER SETTINGS_FOLDER
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QUENLOR_LEAK_CHECKER 1
#endif
#endif

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "imagefiles/imagedata.h"
#include "imagefiles/safefile.h"
#include "support/bmpwriter.h"
#include "support/jpegfixtures.h"

namespace {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

constexpr unsigned kWidth = 8;
constexpr unsigned kHeight = 6;

// A small gradient with some variation in every channel, and every row
// different, so that lossless and palette encoders have work to do.
wxImage SeedImage() {
  wxImage image(kWidth, kHeight, false);
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      image.SetRGB(x, y, static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 40),
                   static_cast<unsigned char>(200 - x * 10 - y * 5));
    }
  }
  return image;
}

BitmapPtr Rgb24() { return BitmapPtr(WxImageToFreeImage(new wxImage(SeedImage()), true)); }
// Several rows of JPEG blocks at every sampling, so that a JPEG file can be
// split into bands.
BitmapPtr TallRgb24() {
  return BitmapPtr(WxImageToFreeImage(new wxImage(SeedImage().Scale(kWidth * 3, kHeight * 9)), true));
}
BitmapPtr Rgba32() { return BitmapPtr(FreeImage_ConvertTo32Bits(Rgb24().get())); }
BitmapPtr Grey8() { return BitmapPtr(FreeImage_ConvertToGreyscale(Rgb24().get())); }
BitmapPtr Palette8() { return BitmapPtr(FreeImage_ColorQuantizeEx(Rgb24().get(), FIQ_NNQUANT, 16)); }
BitmapPtr Bilevel() { return BitmapPtr(FreeImage_Threshold(Grey8().get(), 100)); }
BitmapPtr Rgb16() { return BitmapPtr(FreeImage_ConvertToType(Rgb24().get(), FIT_RGB16)); }
BitmapPtr Grey16() { return BitmapPtr(FreeImage_ConvertToType(Grey8().get(), FIT_UINT16)); }
BitmapPtr RgbFloat() { return BitmapPtr(FreeImage_ConvertToType(Rgb24().get(), FIT_RGBF)); }

struct BitmapSeed {
  const char* name;  // the extension chooses FreeImage's writer
  std::function<BitmapPtr()> make;
  int flags;
  bool writerLeaks = false;
};

// FreeImage's PSD writer leaks 72 bytes on every save. The seed is worth it
// (it leads the fuzzer into the PSD reader), so the leak checker looks away
// for that one save of this build tool.
class LeakCheckPause {
 public:
  explicit LeakCheckPause(bool pause) : paused_(pause) {
#ifdef QUENLOR_LEAK_CHECKER
    if (paused_) __lsan_disable();
#endif
  }
  ~LeakCheckPause() {
#ifdef QUENLOR_LEAK_CHECKER
    if (paused_) __lsan_enable();
#endif
  }
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;

 private:
  bool paused_;
};

const BitmapSeed kBitmapSeeds[] = {
    {"rgb.bmp", Rgb24, BMP_DEFAULT},
    {"palette-rle.bmp", Palette8, BMP_SAVE_RLE},
    {"bilevel.bmp", Bilevel, BMP_DEFAULT},
    {"rgba.bmp", Rgba32, BMP_DEFAULT},
    {"progressive.jpg", Rgb24, JPEG_PROGRESSIVE | 80},
    {"grey.jpg", Grey8, 75},
    {"subsampled.jpg", Rgb24, JPEG_SUBSAMPLING_420 | 50},
    {"tall-420.jpg", TallRgb24, JPEG_SUBSAMPLING_420 | 90},
    {"tall-422.jpg", TallRgb24, JPEG_SUBSAMPLING_422 | 70},
    {"tall-444.jpg", TallRgb24, JPEG_SUBSAMPLING_444 | 95},
    {"grey.png", Grey8, PNG_DEFAULT},
    {"palette.png", Palette8, PNG_DEFAULT},
    {"bilevel.png", Bilevel, PNG_DEFAULT},
    {"rgba.png", Rgba32, PNG_DEFAULT},
    {"grey16.png", Grey16, PNG_DEFAULT},
    {"rgb16.png", Rgb16, PNG_DEFAULT},
    {"interlaced.png", Rgb24, PNG_INTERLACED},
    {"rgb16.tif", Rgb16, TIFF_DEFAULT},
    {"grey.tif", Grey8, TIFF_DEFAULT},
    {"palette-lzw.tif", Palette8, TIFF_LZW},
    {"rgba-deflate.tif", Rgba32, TIFF_DEFLATE},
    {"bilevel-g4.tif", Bilevel, TIFF_CCITTFAX4},
    {"float.tif", RgbFloat, TIFF_NONE},
    {"rgb-jpeg.tif", Rgb24, TIFF_JPEG},
    {"palette.gif", Palette8, GIF_DEFAULT},
    {"bilevel.gif", Bilevel, GIF_DEFAULT},
    {"rgb.tga", Rgb24, TARGA_DEFAULT},
    {"rgba-rle.tga", Rgba32, TARGA_SAVE_RLE},
    {"palette.tga", Palette8, TARGA_DEFAULT},
    {"rgb.ppm", Rgb24, PNM_SAVE_RAW},
    {"rgb-ascii.ppm", Rgb24, PNM_SAVE_ASCII},
    {"grey.pgm", Grey8, PNM_SAVE_RAW},
    {"bilevel-ascii.pbm", Bilevel, PNM_SAVE_ASCII},
    {"rgb.xpm", Rgb24, 0},
    {"float.hdr", RgbFloat, 0},
    {"float.pfm", RgbFloat, 0},
    {"rgb.psd", Rgb24, 0, true},
};

// The program's own saves: with its metadata tags (FreeImage) and through
// the toolkit's writers for the names FreeImage does not take.
const char* const kProgramSaves[] = {"tagged.jpg", "tagged.png", "tagged.tif", "toolkit.pnm",
                                     "toolkit.pcx"};

// BMP layouts that FreeImage does not write, and mostly does not read: they
// lead the fuzzer into the toolkit's BMP reader. The picture has runs for
// the run-length encodings and at most 16 colours, or 2 for one bit.
struct BmpSeed {
  const char* name;
  bmpwriter::Layout layout;
  unsigned colours;
};

const BmpSeed kBmpSeeds[] = {
    {"v5-rgb.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24}, 16},
    {"v5-rgb-topdown.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24, true}, 16},
    {"v5-bgra-fields.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Bgra32Fields}, 16},
    {"v5-565-fields.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb565Fields}, 16},
    {"v5-palette8.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Palette8}, 16},
    {"v5-palette4-topdown.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Palette4, true}, 16},
    {"v5-bilevel.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Palette1}, 2},
    {"v5-rle8.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rle8}, 16},
    {"v5-rle4.bmp", {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rle4}, 16},
    {"v4-rgb.bmp", {bmpwriter::InfoHeader::V4, bmpwriter::Encoding::Rgb24}, 16},
    {"v4-bgra-fields.bmp", {bmpwriter::InfoHeader::V4, bmpwriter::Encoding::Bgra32Fields}, 16},
    {"v4-palette4.bmp", {bmpwriter::InfoHeader::V4, bmpwriter::Encoding::Palette4}, 16},
    {"v4-rle8.bmp", {bmpwriter::InfoHeader::V4, bmpwriter::Encoding::Rle8}, 16},
    {"v4-rle4.bmp", {bmpwriter::InfoHeader::V4, bmpwriter::Encoding::Rle4}, 16},
    {"v3-rle8.bmp", {bmpwriter::InfoHeader::V3, bmpwriter::Encoding::Rle8}, 16},
    {"v3-rle4.bmp", {bmpwriter::InfoHeader::V3, bmpwriter::Encoding::Rle4}, 16},
    {"v3-565-fields.bmp", {bmpwriter::InfoHeader::V3, bmpwriter::Encoding::Rgb565Fields}, 16},
};

// Stripes three pixels wide of a few colours, one stripe further on each
// row: runs and single pixels for the run-length encoders.
bmpwriter::Picture BmpSeedPicture(unsigned colours) {
  bmpwriter::Picture picture{kWidth * 2, kHeight, {}};
  for (unsigned y = 0; y < picture.height; ++y) {
    for (unsigned x = 0; x < picture.width; ++x) {
      const unsigned index = x < 4 ? (x + y) % colours : (x / 3 + y) % colours;
      picture.rgb.insert(picture.rgb.end(), {static_cast<std::uint8_t>(index * 16),
                                             static_cast<std::uint8_t>(255 - index * 8),
                                             static_cast<std::uint8_t>(index * 40)});
    }
  }
  return picture;
}

bool WriteBmpSeeds(const std::string& folder) {
  bool ok = true;
  for (const BmpSeed& seed : kBmpSeeds) {
    const std::optional<bmpwriter::Bytes> bytes = bmpwriter::Write(BmpSeedPicture(seed.colours), seed.layout);
    const bool saved = bytes && WriteBytesAtomically(folder + "/" + seed.name, bytes->data(), bytes->size());
    if (!saved) std::fprintf(stderr, "quenlor_fuzz_seeds: cannot write %s\n", seed.name);
    ok = saved && ok;
  }
  return ok;
}

// JPEG layouts that FreeImage's writer does not make: chroma halved down
// only, and restart markers after every row of blocks. Several rows of
// blocks, as the tall seeds above have.
bool WriteJpegSeeds(const std::string& folder) {
  jpegfixtures::JpegSpec halvedDown = jpegfixtures::Spec("tall-440.jpg", 24, 54, {{1, 2}, {1, 1}, {1, 1}});
  halvedDown.quality = 75;
  jpegfixtures::JpegSpec restarts = jpegfixtures::Spec("tall-420-restarts.jpg", 24, 54, {{2, 2}, {1, 1}, {1, 1}});
  restarts.quality = 75;
  restarts.restartRows = 1;
  // Longer than the 4096 bytes libjpeg is handed at a time, so that damage
  // can fall on either side of a refill.
  jpegfixtures::JpegSpec acrossRefills = jpegfixtures::Spec("refills-444-restarts.jpg", 56, 56, {{1, 1}, {1, 1}, {1, 1}});
  acrossRefills.quality = 95;
  acrossRefills.restartRows = 2;
  bool ok = true;
  for (const jpegfixtures::JpegSpec& spec : {halvedDown, restarts, acrossRefills}) {
    const jpegfixtures::Bytes bytes = jpegfixtures::MakeJpeg(spec);
    const bool saved = WriteBytesAtomically(folder + "/" + spec.name, bytes.data(), bytes.size());
    if (!saved) std::fprintf(stderr, "quenlor_fuzz_seeds: cannot write %s\n", spec.name);
    ok = saved && ok;
  }
  return ok;
}

// Icons and cursors as the toolkit writes them (FreeImage reads no cursors,
// and the damaged icons it refuses go to the toolkit's reader), and an
// animated cursor of two frames built around the cursor (the toolkit writes
// none; animated cursors must stay out).
void AppendLittle32(std::string& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::string RiffChunk(const char* id, const std::string& data) {
  std::string chunk(id, 4);
  AppendLittle32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += data;
  if (data.size() % 2 != 0) chunk.push_back(0);
  return chunk;
}

std::string ToolkitEncoded(wxBitmapType type) {
  wxImage image = SeedImage();
  wxMemoryOutputStream encoded;
  if (!image.SaveFile(encoded, type)) return std::string();
  std::string bytes(encoded.GetLength(), '\0');
  encoded.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

bool WriteIconSeeds(const std::string& folder) {
  const std::string icon = ToolkitEncoded(wxBITMAP_TYPE_ICO);
  const std::string cursor = ToolkitEncoded(wxBITMAP_TYPE_CUR);
  if (icon.empty() || cursor.empty()) {
    std::fprintf(stderr, "quenlor_fuzz_seeds: cannot write an icon or a cursor\n");
    return false;
  }
  std::string header;  // anih: size, frames, steps, width, height, bits, planes, rate, flags (icons)
  for (std::uint32_t value : {36u, 2u, 2u, kWidth, kHeight, 24u, 1u, 10u, 1u}) AppendLittle32(header, value);
  const std::string frames = "fram" + RiffChunk("icon", cursor) + RiffChunk("icon", cursor);
  const std::string animated = RiffChunk("RIFF", "ACON" + RiffChunk("anih", header) + RiffChunk("LIST", frames));
  return WriteBytesAtomically(folder + "/toolkit.ico", icon.data(), icon.size()) &&
         WriteBytesAtomically(folder + "/pointer.cur", cursor.data(), cursor.size()) &&
         WriteBytesAtomically(folder + "/animated.ani", animated.data(), animated.size());
}

// 28 values as the program writes them: one per line, no final line end.
std::string FullSettingsText() {
  std::string text;
  for (int i = 0; i < 28; ++i) text += std::to_string((i * 37) % 151) + (i < 27 ? "\n" : "");
  return text;
}

const char* const kSettingsSeeds[][2] = {
    {"full.txt", nullptr},  // FullSettingsText()
    {"crlf.txt", "0\r\n1\r\n50\r\n50\r\n100\r\n100\r\n100\r\n100\r\n100\r\n100\r\n"},
    {"short.txt", "1\n0\n35"},
    {"signs.txt", "+7\n-2147483648\n2147483647\n  12\t13"},
    {"overflow.txt", "1\n2147483648\n3"},
    {"text.txt", "1\n2\nthree\n4"},
};

bool WriteSettingsSeeds(const std::string& folder) {
  bool ok = true;
  for (const auto& seed : kSettingsSeeds) {
    const std::string text = seed[1] != nullptr ? seed[1] : FullSettingsText();
    ok = WriteTextFileAtomically(folder + "/" + seed[0], text) && ok;
  }
  return ok;
}

// FreeImage's writer chosen by the name, for any pixel type it takes.
bool SaveBitmap(FIBITMAP* bitmap, const std::string& path, int flags) {
  struct MemoryCloser {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
  };
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  return bitmap != nullptr && memory && FreeImage_SaveToMemory(format, bitmap, memory.get(), flags) &&
         FreeImage_AcquireMemory(memory.get(), &data, &size) && WriteBytesAtomically(path, data, size);
}

bool WriteImageSeeds(const std::string& folder) {
  bool ok = true;
  for (const BitmapSeed& seed : kBitmapSeeds) {
    const LeakCheckPause pause(seed.writerLeaks);
    const bool saved = SaveBitmap(seed.make().get(), folder + "/" + seed.name, seed.flags);
    if (!saved) std::fprintf(stderr, "quenlor_fuzz_seeds: cannot write %s\n", seed.name);
    ok = saved && ok;
  }
  for (const char* name : kProgramSaves) {
    const wxImage image = SeedImage();
    ImageData holder;
    holder.SetImage(&image);
    const bool saved = SaveImageFile(&holder, (folder + "/" + name).c_str(), 90);
    if (!saved) std::fprintf(stderr, "quenlor_fuzz_seeds: cannot write %s\n", name);
    ok = saved && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quenlor_fuzz_seeds IMAGE_FOLDER SETTINGS_FOLDER\n");
    return 2;
  }
  wxInitializer initializer;
  if (!initializer.IsOk()) return 1;
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);
  const bool images = WriteImageSeeds(argv[1]) && WriteJpegSeeds(argv[1]) && WriteBmpSeeds(argv[1]) &&
                      WriteIconSeeds(argv[1]);
  const bool settings = WriteSettingsSeeds(argv[2]);
  return images && settings ? 0 : 1;
}
