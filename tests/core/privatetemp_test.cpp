// A file that only its owner may read (an Undo snapshot of the user's
// photograph, made private on purpose) stays private while it is replaced:
// the temporary file that will take its place must never be readable by
// anyone else, not even while it is being written, since a reader who opens
// it then keeps the contents whatever the mode becomes afterwards.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "imagefiles/safefile.h"
#include "support/testsupport.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

TEST(PrivateReplacement, TheTemporaryIsNeverReadableByOthers) {
  testsupport::TempDir dir;
  const std::string target = dir.File("qlrf-snapshot.bmp");
  std::FILE* file = std::fopen(target.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);

  mode_t whileWriting = 07777;
  ASSERT_TRUE(WriteFileAtomically(target, [&whileWriting](const std::string& temporary) {
    whileWriting = ModeOf(temporary);
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    const bool written = out != nullptr && std::fputs("pixels", out) >= 0;
    return out != nullptr && std::fclose(out) == 0 && written;
  }));
  EXPECT_EQ(whileWriting & 077, 0u) << "mode while writing: 0" << std::oct << whileWriting;
  EXPECT_EQ(ModeOf(target), 0600u);
}

}  // namespace
