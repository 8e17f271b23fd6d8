// Fuzz target: any bytes as a JPEG file, read by FreeImage and written again
// by the program's JPEG encoder, which promises the bytes of FreeImage's own
// writer: both must write the same file, whatever markers, thumbnail and
// pixels the input carries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/jpegencoder.h"
#include "imagefiles/jpeglibsupport.h"

namespace {

// Large images only cost time here.
constexpr std::uint64_t kFuzzMaxPixels = 1'000'000;

struct CloseMemory {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, CloseMemory>;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "jpegencoder fuzzer: %s\n", what);
  std::abort();
}

OwnedBitmap LoadWithFreeImage(const std::uint8_t* data, std::size_t size, int flags) {
  const MemoryPtr memory(FreeImage_OpenMemory(const_cast<std::uint8_t*>(data), static_cast<DWORD>(size)));
  if (!memory) return nullptr;
  return OwnedBitmap(FreeImage_LoadFromMemory(FIF_JPEG, memory.get(), flags));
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

// The program writes 24-bit bitmaps as JPEG; greyscale and CMYK files are
// made 24-bit with what FreeImage keeps with them, as the program does.
OwnedBitmap As24Bits(OwnedBitmap bitmap) {
  if (!bitmap || FreeImage_GetBPP(bitmap.get()) == 24) return bitmap;
  OwnedBitmap converted(FreeImage_ConvertTo24Bits(bitmap.get()));
  if (converted && !CopyBitmapAttachments(bitmap.get(), converted.get())) return nullptr;
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const OwnedBitmap header = LoadWithFreeImage(data, size, FIF_LOAD_NOPIXELS);
  if (!header) return 0;
  const std::uint64_t pixels = std::uint64_t(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
  if (pixels == 0 || pixels > kFuzzMaxPixels) return 0;
  const OwnedBitmap bitmap = As24Bits(LoadWithFreeImage(data, size, 0));
  if (!bitmap) return 0;

  // The last byte picks the quality.
  const int quality = 1 + data[size - 1] % 100;
  const std::vector<std::uint8_t> expected = SaveWithFreeImage(bitmap.get(), quality);
  std::vector<std::uint8_t> encoded;
  const bool written = EncodeJpeg(bitmap.get(), quality, &encoded);
  if (written != !expected.empty()) Fail(written ? "wrote what FreeImage refuses" : "refused what FreeImage writes");
  if (encoded != expected) Fail("the encoder's bytes differ from FreeImage's");
  return 0;
}
