// Fuzz target: any bytes as a JPEG file through the decoders that split a
// file into bands, and the encoders that join bands into one scan. Both
// promise FreeImage's own result, so each is checked against it: a decoded
// bitmap must hold FreeImage's pixels, and a joined file FreeImage's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imagefiles/freeimage.h"
#include "imagefiles/jpegbands.h"

namespace {

// Large images only cost time here; the bands start at a few rows of blocks.
constexpr std::uint64_t kFuzzMaxPixels = 1'000'000;
constexpr unsigned kBands = 3;

struct UnloadBitmap {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, UnloadBitmap>;

struct CloseMemory {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, CloseMemory>;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "jpegbands fuzzer: %s\n", what);
  std::abort();
}

BitmapPtr LoadWithFreeImage(const std::uint8_t* data, std::size_t size, int flags) {
  const MemoryPtr memory(FreeImage_OpenMemory(const_cast<std::uint8_t*>(data), static_cast<DWORD>(size)));
  if (!memory) return nullptr;
  return BitmapPtr(FreeImage_LoadFromMemory(FIF_JPEG, memory.get(), flags));
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  const unsigned width = FreeImage_GetWidth(a);
  const unsigned height = FreeImage_GetHeight(a);
  if (FreeImage_GetWidth(b) != width || FreeImage_GetHeight(b) != height || FreeImage_GetBPP(b) != 24) {
    return false;
  }
  for (unsigned y = 0; y < height; ++y) {
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), 3u * width) != 0) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> SaveWithFreeImage(FIBITMAP* bitmap, int quality) {
  const MemoryPtr memory(FreeImage_OpenMemory());
  std::vector<std::uint8_t> bytes;
  if (!memory || !FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory.get(), quality)) return bytes;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FreeImage_AcquireMemory(memory.get(), &data, &size)) bytes.assign(data, data + size);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const BitmapPtr header = LoadWithFreeImage(data, size, FIF_LOAD_NOPIXELS);
  if (!header) return 0;
  const std::uint64_t pixels = std::uint64_t(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
  if (pixels == 0 || pixels > kFuzzMaxPixels) return 0;

  const BitmapPtr banded(DecodeJpegInBands(data, size, kBands));
  if (!banded) return 0;  // left to FreeImage, which is not under test here
  const BitmapPtr whole = LoadWithFreeImage(data, size, 0);
  if (!whole) Fail("the bands decoded a file that FreeImage refuses");
  if (!SamePixels(banded.get(), whole.get())) Fail("the bands' pixels differ from FreeImage's");

  // The last byte picks the quality of the round trip.
  const int quality = 1 + data[size - 1] % 100;
  std::vector<std::uint8_t> joined;
  if (!EncodeJpegInBands(banded.get(), quality, kBands, &joined)) return 0;
  if (joined != SaveWithFreeImage(banded.get(), quality)) Fail("the joined scan differs from FreeImage's bytes");
  return 0;
}
