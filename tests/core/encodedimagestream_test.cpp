// The stream that the toolkit's writers encode into: every byte where the
// writer put it, also where a writer seeks back to fill in a header, and
// an image written through it reads back whole.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

#include "imagefiles/encodedimagestream.h"

namespace {

std::string Bytes(const EncodedImageStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

TEST(EncodedImageStream, KeepsEachWriteWhereTheWriterPutIt) {
  EncodedImageStream stream;
  stream.Write("abc", 3);
  EXPECT_EQ(stream.TellO(), 3);
  // A seek past the end leaves zeros in the gap; one back overwrites.
  EXPECT_EQ(stream.SeekO(5), 5);
  stream.Write("x", 1);
  EXPECT_EQ(stream.SeekO(-5, wxFromEnd), 1);
  stream.Write("Z", 1);
  EXPECT_EQ(Bytes(stream), std::string("aZc\0\0x", 6));
  EXPECT_EQ(stream.GetLength(), 6);
  EXPECT_EQ(stream.SeekO(-7, wxFromEnd), wxInvalidOffset);
  EXPECT_TRUE(stream.IsOk());
}

TEST(EncodedImageStream, HoldsWhatEachToolkitWriterWrites) {
  wxInitAllImageHandlers();
  wxImage image(37, 23, false);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) image.SetRGB(x, y, x * 7, y * 11, (x * y) % 256);
  }
  for (wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNM}) {
    SCOPED_TRACE(type);
    EncodedImageStream stream;
    ASSERT_TRUE(image.SaveFile(stream, type));
    wxMemoryInputStream in(stream.data(), stream.size());
    wxImage back;
    ASSERT_TRUE(back.LoadFile(in, type));
    ASSERT_EQ(back.GetSize(), image.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetData()), 37 * 23 * 3),
              std::string(reinterpret_cast<const char*>(image.GetData()), 37 * 23 * 3));
  }
}

}  // namespace
