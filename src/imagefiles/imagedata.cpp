#include "imagefiles/imagedata.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include <wx/image.h>
#include <wx/log.h>

#include "imagefiles/encodedimagestream.h"
#include "imagefiles/filepath.h"
#include "imagefiles/pixelcopy.h"
#include "imagefiles/safefile.h"
#include "imagefiles/toolkitfiles.h"

bool SaveImageWithToolkitWriter(const wxImage& image, const char* path) {
  if (!image.IsOk()) return false;
  // The handlers know their extensions in lower case; cameras write
  // "photo.JPG". The extension is taken from the bytes, which no locale can
  // fail to convert.
  const std::string extension = path != nullptr ? LowerCaseExtension(path) : std::string();
  wxLogNull quiet;
  const wxImageHandler* handler =
      extension.empty() ? nullptr : wxImage::FindHandler(wxString::FromUTF8(extension), wxBITMAP_TYPE_ANY);
  if (handler == nullptr) return false;
  // Encoding into memory lets every error show: a file stream's failed
  // write would still count as a saved image.
  EncodedImageStream encoded;
  if (!image.SaveFile(encoded, handler->GetType())) return false;
  return WriteBytesAtomically(path, encoded.data(), encoded.size());
}

void ImageData::Clear() {
  delete image_;
  image_ = nullptr;
  if (bitmap_ != nullptr) FreeImage_Unload(bitmap_);
  bitmap_ = nullptr;
}

void ImageData::SetBitmap(FIBITMAP* bitmap) {
  if (bitmap == nullptr) return;
  // Palettised, greyscale, 16-bit and floating-point bitmaps become 24-bit
  // here, so that edits can always be written back before saving.
  FIBITMAP* standard = ToStandardRgbBitmap(bitmap);
  if (standard != bitmap) FreeImage_Unload(bitmap);
  if (standard == nullptr) return;
  image_ = FreeImageToWxImage(standard, false);
  if (image_ == nullptr) {
    FreeImage_Unload(standard);
    return;
  }
  bitmap_ = standard;
}

void ImageData::SetImage(const wxImage* image) {
  image_ = new (std::nothrow) wxImage;
  if (image_ == nullptr || image == nullptr || !image->IsOk()) return;
  *image_ = image->Copy();  // a deep copy: the caller's image shares nothing
  bitmap_ = WxImageToFreeImage(image_, false);
}

namespace {

std::unique_ptr<ImageData> LoadIntoNewHolder(const char* path, ReadOutcome& found) {
  std::unique_ptr<ImageData> holder(new (std::nothrow) ImageData);
  if (!holder) return nullptr;
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);

  found = CheckFileIsReadable(path);
  FIBITMAP* bitmap = found.Failed() ? nullptr : LoadFreeImageBitmap(path, 0, &found);
  if (bitmap != nullptr) {
    holder->SetBitmap(bitmap);
    if (holder->GetImage() == nullptr) return nullptr;
    return holder;
  }
  // A file that ends early stays refused: the toolkit's readers would make
  // up its missing rows just the same.
  const wxImage loaded = !found.Failed() && MayFallBackToToolkit(path) ? LoadWithToolkit(path, &found) : wxImage();
  holder->SetImage(&loaded);
  if (holder->GetImage() == nullptr) return nullptr;
  if (!loaded.IsOk() && !found.Failed()) found.failure = WhyNoReaderTookFile(path);
  return holder;
}

bool SaveHolder(ImageData* holder, const char* path, int quality, QualityScope scope) {
  if (holder == nullptr || path == nullptr || holder->GetImage() == nullptr ||
      !holder->GetImage()->IsOk()) {
    return false;
  }
  wxImage& image = *holder->GetImage();
  FIBITMAP* bitmap = holder->GetBitmap();
  OwnedBitmap resized;
  if (bitmap != nullptr && !CopyImageIntoBitmap(image, bitmap)) {
    // The image no longer matches the bitmap (a new size): save a fresh
    // bitmap of the image that carries the loaded file's metadata.
    resized.reset(WxImageToFreeImage(&image, false));
    if (resized) FreeImage_CloneMetadata(resized.get(), bitmap);
    bitmap = resized.get();
  }
  if (bitmap != nullptr && SaveWithFreeImageWriters(bitmap, path, quality, scope)) return true;
  return SaveWithToolkit(image, path, quality);
}

}  // namespace

// Memory running out inside the toolkit's strings or streams ends the load
// or save like any other failure; no exception leaves this layer.
std::unique_ptr<ImageData> LoadImageFile(const char* path, ReadOutcome* outcome) {
  ReadOutcome unused;
  ReadOutcome& found = outcome != nullptr ? *outcome : unused;
  found = ReadOutcome();
  std::unique_ptr<ImageData> holder;
  try {
    holder = LoadIntoNewHolder(path, found);
  } catch (const std::exception&) {
    holder.reset();
  }
  if (!holder) found.failure = ReadFailure::OutOfMemory;
  return holder;
}

bool SaveImageFile(ImageData* holder, const char* path, int quality, QualityScope scope) {
  try {
    return SaveHolder(holder, path, quality, scope);
  } catch (const std::exception&) {
    return false;
  }
}
