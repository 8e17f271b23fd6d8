/*
 * Checks the conversion of paths between wxString and the file system's UTF-8 bytes in both
 * directions, and the extraction of a lower-cased extension. Both tests walk a table and name the
 * failing case in their output.
 */
#include "imagefiles/filepath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The file dialog's names reach the file system as the UTF-8 bytes that
// lie on disk, and come back unchanged.
TEST(FilePath, NamesReachTheFileSystemAsTheirUtf8Bytes) {
  // Some literals are split after a hex escape because such an escape takes in every hex digit
  // that follows: "\x99" joined to "cia" would read as \x99c.
  const struct {
    const char* utf8;
  } names[] = {{"/zdj\xC4\x99" "cia/\xC5\x82\xC4\x85ka.jpg"},
               {"/Fotos/Stra\xC3\x9F" "e.png"},
               {"/\xE5\x86\x99\xE7\x9C\x9F/\xE5\x86\x99\xE7\x9C\x9F.JPG"},
               {"/plain/ascii.tif"}};
  for (const auto& name : names) {
    SCOPED_TRACE(name.utf8);
    const wxString path = wxString::FromUTF8(name.utf8);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(FileSystemPath(path), name.utf8);
    EXPECT_EQ(PathFromFileSystem(name.utf8), path);
  }
}

TEST(FilePath, TheExtensionIsLowerCasedAndOnlyTheLastNamesOne) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/photos/DSC_0001.JPG", "jpg"},   {"kwiat.Jpg", "jpg"},
      {"/a/zrzut.PNG", "png"},           {"/a/archive.tar.GZ", "gz"},
      {"/a/\xC5\x82\xC4\x85ka.Jpeg", "jpeg"}, {"/folder.d/no-extension", ""},
      {"/a/.jpg", ""},                   {"/a/trailing.", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerCaseExtension(c.path), c.extension) << c.path;
  }
}

}  // namespace
