// The temporary files behind Undo: who owns them, when they go, and that a
// snapshot reads back as the image it kept.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include "frame/undohistory.h"
#include "imagefiles/imagedata.h"
#include "support/testsupport.h"

namespace {

std::string MakeFile(const testsupport::TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file != nullptr) {
    fputs("x", file);
    fclose(file);
  }
  return path;
}

TEST(UndoHistoryTest, RemoveLastDeletesNewestFirst) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a"), b = MakeFile(dir, "b");
  UndoHistory history;
  EXPECT_FALSE(history.HasItems());
  EXPECT_EQ(history.Last(), nullptr);
  history.Push(a);
  history.Push(b);
  ASSERT_NE(history.Last(), nullptr);
  EXPECT_EQ(history.Last()->ToStdString(), b);

  history.RemoveLast();
  EXPECT_FALSE(wxFileExists(b));
  EXPECT_TRUE(wxFileExists(a));
  ASSERT_NE(history.Last(), nullptr);
  EXPECT_EQ(history.Last()->ToStdString(), a);

  history.RemoveLast();
  EXPECT_FALSE(wxFileExists(a));
  EXPECT_FALSE(history.HasItems());
  history.RemoveLast();  // empty: nothing happens
  EXPECT_FALSE(history.HasItems());
}

TEST(UndoHistoryTest, ClearDeletesEveryFileAndToleratesMissingOnes) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a"), b = MakeFile(dir, "b");
  UndoHistory history;
  history.Push(a);
  history.Push(dir.File("gone-already"));
  history.Push(b);
  history.Clear();
  EXPECT_FALSE(history.HasItems());
  EXPECT_FALSE(wxFileExists(a));
  EXPECT_FALSE(wxFileExists(b));
}

TEST(UndoHistoryTest, DestructionKeepsTheFiles) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a");
  { UndoHistory history; history.Push(a); }
  EXPECT_TRUE(wxFileExists(a));
}

TEST(UndoSnapshotTest, IsPrivateLosslessAndReadable) {
  wxImage image(61, 47);
  for (int y = 0; y < 47; ++y) {
    for (int x = 0; x < 61; ++x) {
      image.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 5),
                   static_cast<unsigned char>((x * y) & 255));
    }
  }
  ImageData holder;
  holder.SetImage(&image);

  const wxString path = WriteUndoSnapshot(&holder).path;
  ASSERT_FALSE(path.empty());
  const std::string name = path.AfterLast('/').ToStdString();
  EXPECT_EQ(name.rfind("qlrf", 0), 0u) << name;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::unique_ptr<ImageData> back = LoadImageFile(path.c_str());
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->GetImage()->IsOk());
  ASSERT_EQ(back->GetImage()->GetWidth(), 61);
  ASSERT_EQ(back->GetImage()->GetHeight(), 47);
  EXPECT_EQ(std::memcmp(back->GetImage()->GetData(), image.GetData(), 61 * 47 * 3), 0);

  // Two snapshots never share a name.
  const wxString second = WriteUndoSnapshot(&holder).path;
  EXPECT_NE(second, path);
  UndoHistory history;
  history.Push(path);
  history.Push(second);
  history.Clear();
  EXPECT_FALSE(wxFileExists(path));
  EXPECT_FALSE(wxFileExists(second));
}

TEST(UndoSnapshotTest, EmptyHolderGivesNoFile) {
  EXPECT_TRUE(WriteUndoSnapshot(nullptr).path.empty());
  ImageData empty;
  EXPECT_TRUE(WriteUndoSnapshot(&empty).path.empty());
}

}  // namespace
