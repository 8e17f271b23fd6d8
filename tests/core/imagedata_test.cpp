// The image holder: loading, saving, pixel copies and metadata tags.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "imagefiles/imagedata.h"
#include "support/testsupport.h"

namespace {

using testsupport::TempDir;

TEST(ImageFileRoundTrip, FlowerPhotoSavedAsPngReloadsIdentically) {
  const std::string photo = testsupport::FlowerPhotoPath();
  std::unique_ptr<ImageData> holder = LoadImageFile(photo.c_str());
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->GetImage()->IsOk());
  EXPECT_EQ(holder->GetImage()->GetWidth(), 2268);
  EXPECT_EQ(holder->GetImage()->GetHeight(), 1512);
  TempDir dir;
  const std::string out = dir.File("copy.png");
  ASSERT_TRUE(SaveImageFile(holder.get(), out.c_str(), 90));
  std::unique_ptr<ImageData> again = LoadImageFile(out.c_str());
  ASSERT_TRUE(again && again->GetImage()->IsOk());
  EXPECT_EQ(0, memcmp(holder->GetImage()->GetData(), again->GetImage()->GetData(), 2268 * 1512 * 3));
}

}  // namespace
