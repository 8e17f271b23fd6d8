// Photographs of today's camera sizes for the window tests, made at run time
// (header only). The flower photograph that a Debian package installs is
// scaled up to 6000 x 4000 pixels (24 MP) and given the EXIF block of a
// small JPEG from the same package, then written once per test process as a
// JPEG. Tests copy it under the names they need: a copy is cheap, a new
// 24 MP photograph is not, least of all under the sanitizers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "imagefiles/freeimage.h"
#include "support/testsupport.h"

namespace cameraphoto {

inline constexpr int kWidth = 6000;
inline constexpr int kHeight = 4000;
// The EXIF date and time of the small JPEG whose block the photograph carries.
inline constexpr char kExifDateTime[] = "2021:10:27 18:59:15";

struct Unloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unloader>;

// The 24 MP JPEG; made on the first call, in a folder that lives as long as
// the process.
inline const std::string& Photo() {
  static const std::string path = [] {
    static testsupport::TempDir folder;
    const std::string flower = testsupport::PhotoPath("jxl/flower/flower.png.im_q85_420.jpg");
    const std::string exif = testsupport::PhotoPath("jxl/jpeg_reconstruction/1x1_exif_xmp.jpg");
    Bitmap small(FreeImage_Load(FIF_JPEG, flower.c_str(), 0));
    Bitmap tagged(FreeImage_Load(FIF_JPEG, exif.c_str(), FIF_LOAD_NOPIXELS));
    EXPECT_TRUE(small && tagged);
    if (!small || !tagged) return std::string();
    Bitmap large(FreeImage_Rescale(small.get(), kWidth, kHeight, FILTER_BILINEAR));
    EXPECT_TRUE(large);
    if (!large) return std::string();
    FreeImage_CloneMetadata(large.get(), tagged.get());
    const std::string made = folder.File("camera.jpg");
    EXPECT_TRUE(FreeImage_Save(FIF_JPEG, large.get(), made.c_str(), 90));
    return made;
  }();
  return path;
}

// Copies the photograph to target (a path as the file system takes it).
inline void CopyPhotoTo(const std::string& target) {
  std::error_code error;
  std::filesystem::copy_file(Photo(), target, std::filesystem::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << target << ": " << error.message();
}

// The EXIF DateTime tag of the image file at path, "" when it has none.
inline std::string ExifDateTime(const std::string& path) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  Bitmap header(FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS));
  FITAG* tag = nullptr;
  if (!header || !FreeImage_GetMetadata(FIMD_EXIF_MAIN, header.get(), "DateTime", &tag) || tag == nullptr) {
    return std::string();
  }
  return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

}  // namespace cameraphoto
