// The image holder: a toolkit image paired with a FreeImage bitmap, and the
// functions that load and save image files through it.
//
// The toolkit image (top row first) is what the program shows and edits; the
// bitmap (bottom row first) is what FreeImage reads and writes, and it keeps
// the metadata of the file it came from. Every copy between the two flips
// the rows. Paths are narrow strings as the file system takes them
// (FileSystemPath, filepath.h).
#pragma once

#include <memory>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

class wxImage;

class ImageData {
 public:
  ImageData() = default;
  ~ImageData() { Clear(); }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Releases the image and the bitmap; the holder is empty afterwards.
  void Clear();

  wxImage* GetImage() const { return image_; }
  FIBITMAP* GetBitmap() const { return bitmap_; }

  // Only on an empty holder. Takes ownership of bitmap; the image becomes a
  // copy of its pixels. A bitmap that is not 24- or 32-bit RGB (palettised,
  // greyscale, 16 bits per sample, floating point) is replaced by a 24-bit
  // copy with its metadata, so that edits can be written back. The holder
  // stays empty when memory runs out.
  void SetBitmap(FIBITMAP* bitmap);
  // Only on an empty holder. The image becomes a deep copy of the argument,
  // which stays with the caller; the bitmap a 24-bit copy of its pixels. A
  // null or invalid argument gives an invalid image and no bitmap.
  void SetImage(const wxImage* image);

 private:
  wxImage* image_ = nullptr;
  FIBITMAP* bitmap_ = nullptr;
};

// A new holder for the file: FreeImage first, the toolkit's readers as
// fallback. When neither can read the file, or it is not a regular file,
// the holder's image is not valid (wxImage::IsOk() is false) and outcome
// (may be null) says why. Null only when memory runs out (or the image is
// too large for a toolkit image); outcome then says OutOfMemory.
std::unique_ptr<ImageData> LoadImageFile(const char* path, ReadOutcome* outcome = nullptr);

// Writes the holder's toolkit image to path, with the program's metadata
// tags when FreeImage writes it, else through the toolkit's writer chosen by
// the file extension. quality is the JPEG quality 1..100; scope says which
// other writers get it. The file is replaced only after a complete, checked
// write (safefile.h): on failure the previous file is left as it was.
bool SaveImageFile(ImageData* holder, const char* path, int quality,
                   QualityScope scope = QualityScope::EveryFormat);

// Writes image with the toolkit's own writer for the path's extension (any
// registered handler, default options, no metadata tags), through a complete
// checked write into a temporary that then replaces the file. False when no
// handler knows the extension or the write failed; the file is then intact.
bool SaveImageWithToolkitWriter(const wxImage& image, const char* path);

// FreeImage load with type detection by content, then by file name. Null
// also for a file that ends before its last row (cutfiles.h), whatever the
// reader made of it; then outcome (may be null) says EndsEarly. Damage that
// libjpeg recovered from without losing rows is told in outcome->warning.
FIBITMAP* LoadFreeImageBitmap(const char* path, int flags);
FIBITMAP* LoadFreeImageBitmap(const char* path, int flags, ReadOutcome* outcome);
// FreeImage save with the type taken from the file name, written safely as
// SaveImageFile is.
bool SaveFreeImageBitmap(FIBITMAP* bitmap, const char* path, int flags);
// Attaches the program's text tags to bitmap.
void WriteImageMetadata(FIBITMAP* bitmap);
// FreeImage output-message handler that does nothing.
void IgnoreFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message);

// A new toolkit image with the bitmap's pixels; unloads the bitmap when
// asked (also on failure). Null only when the image cannot be allocated.
wxImage* FreeImageToWxImage(FIBITMAP* bitmap, bool unloadBitmap);
// A new 24-bit bitmap with the image's pixels; deletes the image when asked
// (also on failure). Null when FreeImage cannot allocate the bitmap.
FIBITMAP* WxImageToFreeImage(wxImage* image, bool deleteImage);
