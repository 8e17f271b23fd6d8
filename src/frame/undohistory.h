// The images that Undo can bring back: temporary files, newest last, each
// holding the displayed image as it was before one "Filter image" run.
// The history owns the files: an entry leaves the list only by its file
// being deleted. Display-free.
#pragma once

#include <vector>

#include <wx/string.h>

class ImageData;

class UndoHistory {
 public:
  UndoHistory() = default;
  // Deletes no file: the owner calls Clear() first when the files should go.
  ~UndoHistory() = default;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  void Push(const wxString& path);
  // Deletes every file (failures ignored) and empties the list.
  void Clear();
  // The newest path, or null when empty; the list keeps it.
  const wxString* Last() const;
  // Deletes the newest file (failure ignored) and drops its entry.
  void RemoveLast();
  bool HasItems() const { return !paths_.empty(); }
  std::size_t Count() const { return paths_.size(); }

 private:
  std::vector<wxString> paths_;
};

// Writes the holder's image, at full size and without loss, to a new file
// in the system's temporary folder whose name starts with "qlrf". The name
// is claimed exclusively and the file is readable by its owner only, since
// it holds the user's photograph. Returns its path, or "" on failure (no
// file is left behind then).
wxString WriteUndoSnapshot(ImageData* holder);
