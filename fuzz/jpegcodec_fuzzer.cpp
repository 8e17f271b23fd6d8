// Fuzz target: any bytes as a JPEG file through the program's JPEG decoder
// and encoder, which promise FreeImage's own results: a decoded bitmap must
// hold the pixels of FreeImage's reader (the decoder refuses damaged files
// that FreeImage's reader passes: the comparison runs where it gives a
// picture), its header bitmap FreeImage's header bitmap's size and depth,
// and the encoder must write the bytes of FreeImage's writer for what that
// reader gave, whatever markers, thumbnail and pixels the input carries.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/jpeglibsupport.h"

namespace {

// Large images only cost time here.
constexpr std::uint64_t kFuzzMaxPixels = 1'000'000;

struct CloseMemory {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, CloseMemory>;

// The decoder reads files: each input is written to this process's own.
class InputFile {
 public:
  InputFile() {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr ? folder : "/tmp") + "/quenlor-jpegcodec-XXXXXX.jpg";
    const int descriptor = ::mkstemps(path_.data(), 4);
    if (descriptor < 0) std::abort();
    ::close(descriptor);
  }
  ~InputFile() { ::unlink(path_.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const char* Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    if (!file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)).flush()) std::abort();
    return path_.c_str();
  }

 private:
  std::string path_;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "jpegcodec fuzzer: %s\n", what);
  std::abort();
}

// The size the file's frame header claims, read by libjpeg alone: FreeImage's
// header-only load starts the decompressor, which for a file of several
// scans sets aside room for the whole image's coefficients first.
std::optional<std::uint64_t> ClaimedPixels(const std::uint8_t* data, std::size_t size) {
  JpegErrorTrap trap;
  jpeg_decompress_struct info;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const std::uint64_t pixels = std::uint64_t(info.image_width) * info.image_height;
  jpeg_destroy_decompress(&info);
  return pixels;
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

// The same size, depth, palette (greyscale files) and pixels.
bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  const unsigned width = FreeImage_GetWidth(a);
  const unsigned height = FreeImage_GetHeight(a);
  const unsigned bpp = FreeImage_GetBPP(a);
  if ((bpp != 24 && bpp != 8) || FreeImage_GetBPP(b) != bpp || FreeImage_GetWidth(b) != width ||
      FreeImage_GetHeight(b) != height) {
    return false;
  }
  if (bpp == 8 && std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), 256 * sizeof(RGBQUAD)) != 0) {
    return false;
  }
  for (unsigned y = 0; y < height; ++y) {
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), FreeImage_GetLine(a)) != 0) {
      return false;
    }
  }
  return true;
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
  const std::optional<std::uint64_t> pixels = ClaimedPixels(data, size);
  if (!pixels || *pixels == 0 || *pixels > kFuzzMaxPixels) return 0;
  static const InputFile input;
  const char* path = input.Write(data, size);
  OwnedBitmap read(FreeImage_Load(FIF_JPEG, path, 0));
  const OwnedBitmap decoded(DecodeJpeg(path));
  if (decoded && !read) Fail("decoded a file that FreeImage refuses");
  if (decoded && !SamePixels(read.get(), decoded.get())) Fail("the decoder's pixels differ from FreeImage's");
  if (decoded) {
    // Read from the markers alone, without the scans.
    const OwnedBitmap header(ReadJpeg(path, FIF_LOAD_NOPIXELS).bitmap);
    if (!header || FreeImage_GetWidth(header.get()) != FreeImage_GetWidth(decoded.get()) ||
        FreeImage_GetHeight(header.get()) != FreeImage_GetHeight(decoded.get()) ||
        FreeImage_GetBPP(header.get()) != FreeImage_GetBPP(decoded.get())) {
      Fail("the header bitmap differs from the decoded one");
    }
  }

  const OwnedBitmap bitmap = As24Bits(std::move(read));
  if (!bitmap) return 0;

  // The middle byte picks the quality (the last is the end marker's).
  const int quality = 1 + data[size / 2] % 100;
  const std::vector<std::uint8_t> expected = SaveWithFreeImage(bitmap.get(), quality);
  std::vector<std::uint8_t> encoded;
  const bool written = EncodeJpeg(bitmap.get(), quality, &encoded);
  if (written != !expected.empty()) Fail(written ? "wrote what FreeImage refuses" : "refused what FreeImage writes");
  if (encoded != expected) Fail("the encoder's bytes differ from FreeImage's");
  return 0;
}
