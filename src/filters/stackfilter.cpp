#include "filters/stackfilter.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/freeimage.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/pixelcopy.h"

namespace {

// One 32-bit sum per sample: 255 per image leaves room for more than
// sixteen million images.
using Sums = std::unique_ptr<std::uint32_t[]>;

// Adds the bitmap's samples to the sums, whose rows run top to bottom while
// FreeImage counts its scanlines from the bottom. The first image sets the
// sums instead, which spares clearing them beforehand.
template <bool kFirst>
void AddBitmap(FIBITMAP* bitmap, unsigned width, unsigned height, std::uint32_t* sums) {
  const unsigned step = FreeImage_GetBPP(bitmap) / 8;
  for (unsigned row = 0; row < height; ++row) {
    const BYTE* from = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - row));
    std::uint32_t* to = sums + static_cast<std::size_t>(row) * width * 3;
    for (unsigned x = 0; x < width; ++x, from += step, to += 3) {
      if (kFirst) {
        to[0] = from[FI_RGBA_RED];
        to[1] = from[FI_RGBA_GREEN];
        to[2] = from[FI_RGBA_BLUE];
      } else {
        to[0] += from[FI_RGBA_RED];
        to[1] += from[FI_RGBA_GREEN];
        to[2] += from[FI_RGBA_BLUE];
      }
    }
  }
}

void Report(ProgressReporter* reporter, int percent) {
  // Answers are ignored: a started mean always runs to its end.
  if (reporter != nullptr) reporter->Update(percent);
}

// Divides the sums by the number of images, dropping the fraction, row by
// row from the top, and reports each row's share of the image. The division
// is done in double precision, which the compiler can vectorise, unlike an
// integer division by a variable; it is exact: for a sum and a count below
// 2^32 the rounding error of the quotient stays below 1/count, its distance
// from the next integer, so truncation gives the integer quotient.
void DivideSums(const std::uint32_t* sums, std::uint32_t count, unsigned width, unsigned height,
                std::uint8_t* out, ProgressReporter* reporter) {
  const std::size_t rowSamples = static_cast<std::size_t>(width) * 3;
  const double divisor = count;
  for (unsigned row = 0; row < height; ++row) {
    const std::size_t begin = row * rowSamples;
    for (std::size_t i = begin; i < begin + rowSamples; ++i) {
      out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(sums[i] / divisor));
    }
    Report(reporter, static_cast<int>(std::uint64_t{row} * 100 / height));
  }
}

StackResult Failure(StackResult result, StackOutcome outcome, std::size_t index) {
  result.outcome = outcome;
  result.fileIndex = index;
  result.pixels.reset();
  return result;
}

StackResult Average(const std::vector<std::string>& paths, ProgressReporter* reporter) {
  StackResult result;
  if (paths.empty()) return result;
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);

  Sums sums;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    // FreeImage's readers alone, as a 24- or 32-bit standard RGB bitmap.
    OwnedBitmap bitmap = LoadStandardBitmap(paths[index].c_str(), nullptr, &result.read);
    if (!bitmap) {
      const bool memory = result.read.failure == ReadFailure::OutOfMemory;
      return Failure(std::move(result), memory ? StackOutcome::OutOfMemory : StackOutcome::UnreadableFile, index);
    }
    const unsigned width = FreeImage_GetWidth(bitmap.get());
    const unsigned height = FreeImage_GetHeight(bitmap.get());
    if (index == 0) {
      if (width == 0 || height == 0) {
        return Failure(std::move(result), StackOutcome::UnreadableFile, 0);
      }
      result.width = width;
      result.height = height;
      const std::size_t pixels = PixelCount(width, height);
      if (pixels > std::numeric_limits<std::size_t>::max() / (3 * sizeof(std::uint32_t))) {
        return Failure(std::move(result), StackOutcome::OutOfMemory, 0);
      }
      sums.reset(new (std::nothrow) std::uint32_t[pixels * 3]);
      if (!sums) return Failure(std::move(result), StackOutcome::OutOfMemory, 0);
      AddBitmap<true>(bitmap.get(), width, height, sums.get());
      continue;
    }
    if (width != result.width || height != result.height) {
      result.fileWidth = width;
      result.fileHeight = height;
      return Failure(std::move(result), StackOutcome::SizeMismatch, index);
    }
    AddBitmap<false>(bitmap.get(), width, height, sums.get());
  }

  result.pixels = AllocateRgb(result.width, result.height);
  if (!result.pixels) return Failure(std::move(result), StackOutcome::OutOfMemory, 0);
  DivideSums(sums.get(), static_cast<std::uint32_t>(paths.size()), result.width, result.height,
             result.pixels.get(), reporter);
  result.outcome = StackOutcome::Averaged;
  return result;
}

}  // namespace

StackResult StackImageFiles(const std::vector<std::string>& paths, ProgressReporter* reporter) {
  StackResult result;
  try {
    result = Average(paths, reporter);
  } catch (...) {
    // Nothing in the run throws but an allocation of the standard library.
    result = StackResult();
    result.outcome = StackOutcome::OutOfMemory;
  }
  Report(reporter, 100);
  return result;
}

bool ReadStackImageSize(const std::string& path, unsigned* width, unsigned* height) {
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);
  // The same load as the run's (LoadStandardBitmap), without the pixels where
  // the format can do without them; the standard RGB conversion keeps the
  // size.
  const int flags = FreeImage_GetFileType(path.c_str(), 0) == FIF_RAW ? 0 : FIF_LOAD_NOPIXELS;
  const OwnedBitmap bitmap(LoadFreeImageBitmap(path.c_str(), flags));
  if (!bitmap) return false;
  *width = FreeImage_GetWidth(bitmap.get());
  *height = FreeImage_GetHeight(bitmap.get());
  return *width > 0 && *height > 0;
}

std::string DescribeStackFailure(const StackResult& result, const std::vector<std::string>& paths) {
  const std::string file =
      result.fileIndex < paths.size() ? "\"" + paths[result.fileIndex] + "\"" : "an image";
  auto size = [](unsigned width, unsigned height) {
    return std::to_string(width) + "x" + std::to_string(height);
  };
  switch (result.outcome) {
    case StackOutcome::Averaged:
      return std::string();
    case StackOutcome::NoImages:
      return "no images to average";
    case StackOutcome::UnreadableFile:
      if (IsDamage(result.read.failure) && result.fileIndex < paths.size()) {
        return DescribeReadFailure(result.read, wxString::FromUTF8(paths[result.fileIndex])).utf8_string();
      }
      return "cannot read " + file + " as an image";
    case StackOutcome::SizeMismatch:
      return file + " is " + size(result.fileWidth, result.fileHeight) +
             " but the first image is " + size(result.width, result.height) +
             "; all images must be of the same size";
    case StackOutcome::OutOfMemory:
      return "not enough memory to average the images";
  }
  return std::string();
}
