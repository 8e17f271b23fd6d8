// JPEG files written by the program's encoder against FreeImage's own
// writer: the same bytes, markers and thumbnail included.
#include "imagefiles/jpegencoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagefiles/imagedata.h"
#include "support/jpegfixtures.h"

namespace {

struct Unload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;
using jpegfixtures::Bytes;
using jpegfixtures::CameraMarkers;
using jpegfixtures::MakeJpeg;
using jpegfixtures::Spec;

Bitmap FreeImageLoad(const Bytes& file, int flags = 0) {
  FIMEMORY* memory =
      FreeImage_OpenMemory(const_cast<std::uint8_t*>(file.data()), static_cast<DWORD>(file.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_JPEG, memory, flags));
  FreeImage_CloseMemory(memory);
  return bitmap;
}

constexpr int k444[3][2] = {{1, 1}, {1, 1}, {1, 1}};

}  // namespace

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
