#include "frame/zoomedarea.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace imageview {

namespace {

// The source's pixel rows and alpha, addressed with 64-bit offsets.
struct Source {
  const unsigned char* rgb;
  const unsigned char* alpha;  // null when the image has none
  std::size_t width;
  bool hasMask;
  unsigned char maskRed, maskGreen, maskBlue;

  const unsigned char* Pixel(std::size_t x, std::size_t y) const {
    return rgb + (y * width + x) * 3;
  }
  bool IsMasked(const unsigned char* pixel) const {
    return hasMask && pixel[0] == maskRed && pixel[1] == maskGreen && pixel[2] == maskBlue;
  }
};

Source Describe(const wxImage& image) {
  Source source{image.GetData(), image.HasAlpha() ? image.GetAlpha() : nullptr,
                static_cast<std::size_t>(image.GetWidth()), image.HasMask(), 0, 0, 0};
  if (source.hasMask) {
    source.maskRed = image.GetMaskRed();
    source.maskGreen = image.GetMaskGreen();
    source.maskBlue = image.GetMaskBlue();
  }
  return source;
}

// A new image of the area's size, with an alpha channel when asked for.
wxImage NewArea(const wxRect& area, bool withAlpha) {
  wxImage result(area.width, area.height, false);
  if (result.IsOk() && withAlpha) {
    result.SetAlpha();
    if (!result.HasAlpha()) return wxImage();
  }
  return result;
}

void CopyArea(const Source& source, const wxRect& area, wxImage& result) {
  const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 3;
  for (int row = 0; row < area.height; ++row) {
    const std::size_t y = static_cast<std::size_t>(area.y) + row;
    std::memcpy(result.GetData() + row * rowBytes, source.Pixel(area.x, y), rowBytes);
    if (source.alpha != nullptr) {
      std::memcpy(result.GetAlpha() + static_cast<std::size_t>(row) * area.width,
                  source.alpha + y * source.width + area.x, static_cast<std::size_t>(area.width));
    }
  }
}

// The mean of each xFactor x yFactor block, truncated. Masked pixels do not
// count; with an alpha channel every pixel counts, but only those not fully
// transparent add their colour. A block that is all mask gets the mask
// colour. This is the toolkit's own rule, kept as it is.
void ShrinkArea(const Source& source, std::size_t xFactor, std::size_t yFactor, const wxRect& area,
                wxImage& result) {
  const std::size_t width = static_cast<std::size_t>(area.width);
  struct Sums {
    std::uint64_t red, green, blue, alpha, count;
  };
  std::vector<Sums> sums(width);
  unsigned char* out = result.GetData();
  unsigned char* outAlpha = source.alpha != nullptr ? result.GetAlpha() : nullptr;
  for (int row = 0; row < area.height; ++row) {
    std::fill(sums.begin(), sums.end(), Sums{0, 0, 0, 0, 0});
    const std::size_t top = (static_cast<std::size_t>(area.y) + row) * yFactor;
    for (std::size_t y = top; y < top + yFactor; ++y) {
      for (std::size_t column = 0; column < width; ++column) {
        const std::size_t left = (static_cast<std::size_t>(area.x) + column) * xFactor;
        Sums& sum = sums[column];
        for (std::size_t x = left; x < left + xFactor; ++x) {
          const unsigned char* pixel = source.Pixel(x, y);
          if (source.IsMasked(pixel)) continue;
          const unsigned alpha = source.alpha != nullptr ? source.alpha[y * source.width + x] : 255;
          if (alpha > 0) {
            sum.red += pixel[0];
            sum.green += pixel[1];
            sum.blue += pixel[2];
          }
          sum.alpha += alpha;
          ++sum.count;
        }
      }
    }
    for (const Sums& sum : sums) {
      if (sum.count == 0) {
        *out++ = source.maskRed;
        *out++ = source.maskGreen;
        *out++ = source.maskBlue;
        continue;
      }
      if (outAlpha != nullptr) *outAlpha++ = static_cast<unsigned char>(sum.alpha / sum.count);
      *out++ = static_cast<unsigned char>(sum.red / sum.count);
      *out++ = static_cast<unsigned char>(sum.green / sum.count);
      *out++ = static_cast<unsigned char>(sum.blue / sum.count);
    }
  }
}

// ShrinkArea for the usual image, without mask and alpha, where every pixel
// counts: the block's source rows are first added up byte by byte (a loop
// the compiler vectorises), then each block's columns. Shrinking to 1 %
// reads the whole photo, so this has to be quick. 32 bits hold a block's sum
// (255 x 100 x 100 at 1 %, far more at any factor the zoom can give).
void ShrinkOpaqueArea(const Source& source, std::size_t xFactor, std::size_t yFactor,
                      const wxRect& area, wxImage& result) {
  const std::size_t width = static_cast<std::size_t>(area.width);
  const std::size_t bytes = width * xFactor * 3;
  const std::size_t left = static_cast<std::size_t>(area.x) * xFactor;
  const std::uint32_t count = static_cast<std::uint32_t>(xFactor * yFactor);
  std::vector<std::uint32_t> rowSums(bytes);
  unsigned char* out = result.GetData();
  for (int row = 0; row < area.height; ++row) {
    std::fill(rowSums.begin(), rowSums.end(), 0u);
    const std::size_t top = (static_cast<std::size_t>(area.y) + row) * yFactor;
    for (std::size_t y = top; y < top + yFactor; ++y) {
      const unsigned char* line = source.Pixel(left, y);
      std::uint32_t* sums = rowSums.data();
#pragma omp simd
      for (std::size_t i = 0; i < bytes; ++i) sums[i] += line[i];
    }
    const std::uint32_t* sums = rowSums.data();
    for (std::size_t column = 0; column < width; ++column) {
      std::uint32_t red = 0, green = 0, blue = 0;
      for (std::size_t x = 0; x < xFactor; ++x, sums += 3) {
        red += sums[0];
        green += sums[1];
        blue += sums[2];
      }
      *out++ = static_cast<unsigned char>(red / count);
      *out++ = static_cast<unsigned char>(green / count);
      *out++ = static_cast<unsigned char>(blue / count);
    }
  }
}

void NearestArea(const Source& source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                 std::uint32_t zoomedWidth, std::uint32_t zoomedHeight, const wxRect& area,
                 bool withAlpha, wxImage& result) {
  const std::vector<std::uint32_t> columns =
      NearestSourceIndices(sourceWidth, zoomedWidth, static_cast<std::uint32_t>(area.x),
                           static_cast<std::uint32_t>(area.width));
  const std::vector<std::uint32_t> rows =
      NearestSourceIndices(sourceHeight, zoomedHeight, static_cast<std::uint32_t>(area.y),
                           static_cast<std::uint32_t>(area.height));
  const std::size_t width = static_cast<std::size_t>(area.width);
  unsigned char* out = result.GetData();
  unsigned char* outAlpha = withAlpha ? result.GetAlpha() : nullptr;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    unsigned char* line = out + row * width * 3;
    unsigned char* alphaLine = outAlpha != nullptr ? outAlpha + row * width : nullptr;
    // Zooming in repeats each source row: copy the row made just before.
    if (row > 0 && rows[row] == rows[row - 1]) {
      std::memcpy(line, line - width * 3, width * 3);
      if (alphaLine != nullptr) std::memcpy(alphaLine, alphaLine - width, width);
      continue;
    }
    const unsigned char* sourceLine = source.Pixel(0, rows[row]);
    for (std::size_t column = 0; column < width; ++column) {
      std::memcpy(line + column * 3, sourceLine + static_cast<std::size_t>(columns[column]) * 3, 3);
    }
    if (alphaLine != nullptr) {
      const unsigned char* sourceAlpha = source.alpha + static_cast<std::size_t>(rows[row]) * source.width;
      for (std::size_t column = 0; column < width; ++column) {
        alphaLine[column] = sourceAlpha[columns[column]];
      }
    }
  }
}

}  // namespace

std::vector<std::uint32_t> NearestSourceIndices(std::uint32_t from, std::uint32_t to,
                                                std::uint32_t first, std::uint32_t count) {
  // The toolkit steps in 16.16 fixed point with a truncated step, so the
  // picked index drifts a little below i * from / to: reproduced, not
  // corrected, so that every pixel is the one the whole scaled image has.
  const std::uint64_t step = (static_cast<std::uint64_t>(from) << 16) / to;
  std::vector<std::uint32_t> indices(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    indices[i] = static_cast<std::uint32_t>(((static_cast<std::uint64_t>(first) + i) * step) >> 16);
  }
  return indices;
}

wxImage ZoomedArea(const wxImage& image, int zoomedWidth, int zoomedHeight, const wxRect& area) {
  if (!image.IsOk() || zoomedWidth <= 0 || zoomedHeight <= 0) return wxImage();
  const wxRect clipped = area.Intersect(wxRect(0, 0, zoomedWidth, zoomedHeight));
  if (clipped.IsEmpty()) return wxImage();
  try {
    const Source source = Describe(image);
    const auto sourceWidth = static_cast<std::uint32_t>(image.GetWidth());
    const auto sourceHeight = static_cast<std::uint32_t>(image.GetHeight());
    const auto width = static_cast<std::uint32_t>(zoomedWidth);
    const auto height = static_cast<std::uint32_t>(zoomedHeight);

    wxImage result;
    if (sourceWidth == width && sourceHeight == height) {
      result = NewArea(clipped, source.alpha != nullptr);
      if (!result.IsOk()) return wxImage();
      CopyArea(source, clipped, result);
    } else if (sourceWidth % width == 0 && sourceHeight % height == 0) {
      // Both factors whole (and at least 1, since the size differs): the
      // toolkit averages blocks instead of picking pixels.
      const bool withAlpha = !source.hasMask && source.alpha != nullptr;
      result = NewArea(clipped, withAlpha);
      if (!result.IsOk()) return wxImage();
      Source used = source;
      if (source.hasMask) used.alpha = nullptr;
      if (!used.hasMask && used.alpha == nullptr) {
        ShrinkOpaqueArea(used, sourceWidth / width, sourceHeight / height, clipped, result);
      } else {
        ShrinkArea(used, sourceWidth / width, sourceHeight / height, clipped, result);
      }
    } else {
      const bool withAlpha = !source.hasMask && source.alpha != nullptr;
      result = NewArea(clipped, withAlpha);
      if (!result.IsOk()) return wxImage();
      NearestArea(source, sourceWidth, sourceHeight, width, height, clipped, withAlpha, result);
    }
    if (source.hasMask) result.SetMaskColour(source.maskRed, source.maskGreen, source.maskBlue);
    return result;
  } catch (const std::bad_alloc&) {
    return wxImage();
  }
}

}  // namespace imageview
