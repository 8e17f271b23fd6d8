#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/jpegbands.h"
#include "imagefiles/jpeglibsupport.h"

namespace {

// What the decoders need to know of the file before they start.
struct JpegShape {
  unsigned width = 0;
  unsigned height = 0;
  unsigned rowsPerBlockRow = 8;  // rows of one iMCU row
};

// FreeImage's reader with flags 0 asks libjpeg for the fast integer IDCT
// and plain (not smoothed) upsampling; it converts to RGB and swaps red and
// blue afterwards, where these decoders ask for FreeImage's order at once.
void UseFreeImageSettings(jpeg_decompress_struct* info) {
  info->dct_method = JDCT_IFAST;
  info->do_fancy_upsampling = FALSE;
  info->out_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
}

// Whether the header describes a file these decoders take on, and its size.
// Progressive and arithmetic-coded files, and files of several scans,
// decode every band's rows whole before the first can be skipped; other
// colour spaces and sampling factors, and 12-bit samples, go to FreeImage
// as well, since their decoding here was not compared with FreeImage's.
bool InspectHeader(const std::uint8_t* file, std::size_t size, JpegShape* shape) {
  JpegErrorTrap trap;
  trap.stopAtWarning = true;
  jpeg_decompress_struct info;
  JpegChunkSource source;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  InstallChunkSource(&info, &source, file, size);
  bool suitable = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
                  !info.progressive_mode && !info.arith_code && !jpeg_has_multiple_scans(&info) &&
                  info.data_precision == 8 && info.num_components == 3 &&
                  info.jpeg_color_space == JCS_YCbCr && info.image_width > 0 && info.image_height > 0;
  if (suitable) {
    const jpeg_component_info* components = info.comp_info;
    suitable = components[0].h_samp_factor <= 2 && components[0].v_samp_factor <= 2;
    for (int c = 1; c < 3; ++c) {
      suitable = suitable && components[c].h_samp_factor == 1 && components[c].v_samp_factor == 1;
    }
  }
  if (suitable) {
    shape->width = info.image_width;
    shape->height = info.image_height;
    shape->rowsPerBlockRow = 8u * static_cast<unsigned>(info.max_v_samp_factor);
  }
  jpeg_destroy_decompress(&info);
  return suitable;
}

// Decodes rows [first, end) of the file into the bitmap's rows, skipping
// the rows above. False on an error or a warning (damaged data: FreeImage's
// reader decides what it makes of that), and, without going on, as soon as
// `failed` says that another band gave up.
bool DecodeRows(const std::uint8_t* file, std::size_t size, BYTE* bits, unsigned pitch, unsigned height,
                unsigned first, unsigned end, const std::atomic<bool>& failed) {
  JpegErrorTrap trap;
  trap.stopAtWarning = true;
  jpeg_decompress_struct info;
  JpegChunkSource source;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  InstallChunkSource(&info, &source, file, size);
  jpeg_read_header(&info, TRUE);
  UseFreeImageSettings(&info);
  jpeg_start_decompress(&info);
  bool good = info.output_height == height && info.output_components == 3;
  // Skipped a few rows of blocks at a time, to notice another band's end.
  const unsigned skipStep = 16 * info.max_v_samp_factor * DCTSIZE;
  while (good && info.output_scanline < first && !failed) {
    const unsigned count = std::min(skipStep, first - info.output_scanline);
    good = jpeg_skip_scanlines(&info, count) == count;
  }
  constexpr unsigned kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (good && info.output_scanline < end && !failed) {
    const unsigned at = info.output_scanline;
    const unsigned count = std::min(kRowsAtOnce, end - at);
    // FreeImage's rows run from the bottom of the image up.
    for (unsigned i = 0; i < count; ++i) rows[i] = bits + std::size_t(height - 1 - (at + i)) * pitch;
    if (jpeg_read_scanlines(&info, rows, count) == 0) good = false;
  }
  good = good && !failed && info.output_scanline == end;
  // The band at the bottom reads on to the end of the file, as FreeImage's
  // reader does: what follows the scan may be an error (a second scan).
  if (good && end == height) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return good;
}

// Where each band starts: bands that all end at about the same time. A band
// further down first skips the rows above it, which costs the entropy
// decoding of their data (about the share `skip` of decoding them), so the
// bands shrink from the top down, each by the factor 1 - skip; every start
// is on a row of blocks.
std::vector<unsigned> BandStarts(const JpegShape& shape, std::size_t fileSize, unsigned bands) {
  const unsigned blockRows = (shape.height + shape.rowsPerBlockRow - 1) / shape.rowsPerBlockRow;
  bands = std::max(1u, std::min(bands, blockRows));
  // Measured with libjpeg-turbo on this kind of processor: the entropy
  // decoding costs about 10 ns per byte of the file, the rest about 3 ns
  // per pixel.
  const double entropy = 10.0 * double(fileSize);
  const double rest = 3.0 * double(shape.width) * double(shape.height);
  const double skip = entropy / (entropy + rest);
  const double ratio = std::max(0.05, 1.0 - skip);
  double total = 0;
  double weight = 1;
  for (unsigned b = 0; b < bands; ++b, weight *= ratio) total += weight;
  std::vector<unsigned> starts;
  double edge = 0;
  weight = 1;
  for (unsigned b = 0; b < bands; ++b, weight *= ratio) {
    const unsigned start = static_cast<unsigned>(std::lround(edge / total * blockRows));
    if (start < blockRows && (starts.empty() || start > starts.back())) starts.push_back(start);
    edge += weight;
  }
  for (unsigned& start : starts) start *= shape.rowsPerBlockRow;
  return starts;
}

// DecodeJpegInBands, for a file whose header InspectHeader took on.
FIBITMAP* DecodeInspectedJpeg(const std::uint8_t* file, std::size_t size, const JpegShape& shape,
                              unsigned bands) {
  // FreeImage's memory streams count in 32 bits.
  if (size > 0xFFFFFFFFu) return nullptr;

  // Everything but the pixels, as FreeImage's reader attaches it; the
  // header is small, so FreeImage's own memory stream reads it.
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<std::uint8_t*>(file), static_cast<DWORD>(size));
  const OwnedBitmap header(memory != nullptr ? FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS)
                                           : nullptr);
  if (memory != nullptr) FreeImage_CloseMemory(memory);
  if (!header || FreeImage_GetWidth(header.get()) != shape.width ||
      FreeImage_GetHeight(header.get()) != shape.height || FreeImage_GetBPP(header.get()) != 24 ||
      FreeImage_GetImageType(header.get()) != FIT_BITMAP) {
    return nullptr;
  }
  OwnedBitmap bitmap(FreeImage_Allocate(static_cast<int>(shape.width), static_cast<int>(shape.height), 24,
                                      FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  if (!bitmap || !CopyBitmapAttachments(header.get(), bitmap.get())) return nullptr;

  const std::vector<unsigned> starts = BandStarts(shape, size, bands);
  BYTE* const bits = FreeImage_GetBits(bitmap.get());
  const unsigned pitch = FreeImage_GetPitch(bitmap.get());
  std::atomic<bool> failed{false};
  RunBandsOnThreads(starts.size(), [&](std::size_t band) {
    const unsigned end = band + 1 < starts.size() ? starts[band + 1] : shape.height;
    if (!DecodeRows(file, size, bits, pitch, shape.height, starts[band], end, failed)) failed = true;
  });
  if (failed) return nullptr;
  return bitmap.release();
}

}  // namespace

FIBITMAP* DecodeJpegInBands(const std::uint8_t* file, std::size_t size, unsigned bands) {
  JpegShape shape;
  if (file == nullptr || !InspectHeader(file, size, &shape)) return nullptr;
  return DecodeInspectedJpeg(file, size, shape, bands);
}

FIBITMAP* DecodeLargeJpeg(const std::uint8_t* file, std::size_t size) {
  JpegShape shape;
  if (file == nullptr || !InspectHeader(file, size, &shape)) return nullptr;
  const unsigned bands = JpegBandsFor(shape.width, shape.height);
  return bands > 1 ? DecodeInspectedJpeg(file, size, shape, bands) : nullptr;
}

unsigned UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned JpegBandsFor(unsigned width, unsigned height) {
  // Below about a megapixel a band's thread costs more than it saves.
  const double megapixels = double(width) * double(height) / 1e6;
  if (megapixels < 1.0) return 1;
  return std::max(1u, std::min(UsableProcessors(), static_cast<unsigned>(megapixels)));
}
