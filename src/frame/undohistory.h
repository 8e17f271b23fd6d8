// The images that Undo can bring back: temporary files, newest last, each
// holding the displayed image as it was before one "Filter image" run.
// The history owns the files: an entry leaves the list only by its file
// being deleted. Display-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class ImageData;

// One snapshot file and what it held when it was written, so that Undo can
// tell a file that was cut short or replaced since from the one it made.
struct UndoSnapshot {
  wxString path;             // empty: no snapshot
  wxSize imageSize;          // the image it keeps; 0 x 0: not known
  long long fileBytes = -1;  // the file's length as written; -1: not known
  // ContentChecksum of the image's colour bytes as written: the file may be
  // replaced by another picture of the same size and length. Empty: not known.
  std::optional<std::uint64_t> pixelChecksum;
};

class UndoHistory {
 public:
  UndoHistory() = default;
  // Deletes no file: the owner calls Clear() first when the files should go.
  ~UndoHistory() = default;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // A file of which nothing but its path is known.
  void Push(const wxString& path);
  void Push(const UndoSnapshot& snapshot);
  // Deletes every file (failures ignored) and empties the list.
  void Clear();
  // The newest path, or null when empty; the list keeps it.
  const wxString* Last() const;
  // The newest snapshot, or null when empty; the list keeps it.
  const UndoSnapshot* LastSnapshot() const;
  // Deletes the newest file (failure ignored) and drops its entry.
  void RemoveLast();
  bool HasItems() const { return !snapshots_.empty(); }
  std::size_t Count() const { return snapshots_.size(); }

 private:
  std::vector<UndoSnapshot> snapshots_;
};

// Writes the holder's image, at full size and without loss, to a new file
// in the system's temporary folder whose name starts with "qlrf". The name
// is claimed exclusively and the file is readable by its owner only, since
// it holds the user's photograph. The path is empty when the file could not
// be written whole (no file is left behind then). Display-free: a worker
// may write it while the GUI thread only reads the holder's image.
UndoSnapshot WriteUndoSnapshot(ImageData* holder);

// The image that a snapshot keeps, read back from fileName (its path as the
// file system takes it), on any thread. Not valid when the file is no
// longer what was written: gone, of another length, unreadable, holding an
// image of another size, or other pixels. Such an image must never replace
// the photo.
wxImage ReadUndoSnapshot(const std::string& fileName, const UndoSnapshot& written);

// What Undo does on its worker: ReadUndoSnapshot, and when the image came
// back, the file deleted there too. Deleting a photo's copy that has
// reached the disk holds a thread for as long as reading it back does.
// The history's entry is dropped afterwards (RemoveLast) as usual.
wxImage TakeBackUndoSnapshot(const std::string& fileName, const UndoSnapshot& written);
