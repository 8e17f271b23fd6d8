/*
 * Picks a writer from the file name alone, without opening the file. StandardBitmapWriterFor asks
 * FreeImage first; when that cannot write 24 bits and the fallback is allowed, ToolkitWriterFor
 * searches its table of endings. If neither fits, the result tells an extension FreeImage does not
 * know from a format it knows.
 */
#include "imagefiles/writerchoice.h"

#include <cstring>
#include <string>

namespace {

// Changes only A to Z, whatever the locale, so the other bytes of a multibyte path stay as they
// are.
std::string LowerCase(const char* text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  // The length test must come first: the subtraction is unsigned and would wrap for a text shorter
  // than suffix.
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

ToolkitWriter ToolkitWriterFor(const char* path) {
  static const struct {
    const char* ending;
    ToolkitWriter writer;
  } kWriters[] = {
      {".jpg", ToolkitWriter::Jpeg}, {".png", ToolkitWriter::Png},   {".bmp", ToolkitWriter::Bmp},
      {".pnm", ToolkitWriter::Pnm},  {".tiff", ToolkitWriter::Tiff}, {".pcx", ToolkitWriter::Pcx},
      {".xpm", ToolkitWriter::Xpm},
  };
  const std::string lower = LowerCase(path);
  for (const auto& writer : kWriters) {
    if (EndsWith(lower, writer.ending)) return writer.writer;
  }
  return ToolkitWriter::None;
}

// A standard bitmap has 24 bits, or 32 with an alpha that is dropped for a
// writer that refuses it (SaveWithFreeImageWriters): 24 bits decide.
WriterChoice StandardBitmapWriterFor(const char* path, bool toolkitFallback) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
  if (format != FIF_UNKNOWN && FreeImage_FIFSupportsWriting(format) &&
      FreeImage_FIFSupportsExportBPP(format, 24)) {
    return WriterChoice::FreeImage;
  }
  if (toolkitFallback && ToolkitWriterFor(path) != ToolkitWriter::None) return WriterChoice::Toolkit;
  return format == FIF_UNKNOWN ? WriterChoice::UnknownExtension : WriterChoice::NotWritable;
}
