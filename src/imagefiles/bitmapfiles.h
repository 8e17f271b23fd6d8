// Image files as FreeImage bitmaps alone, without the holder's toolkit
// image (imagedata.h): how the command-line tool and "Filter all images"
// read, and write back, the files they filter. They read the same files as
// LoadImageFile and write the same bytes as SaveImageFile.
//
// The toolkit's own readers and writers, for what FreeImage cannot read or
// write, are reached through a ToolkitCodec that the caller hands in: the
// desktop program has them in its own process (toolkitfiles.h), while the
// command-line tool loads them only when a file needs them, since loading
// the window toolkit's libraries costs more than a decode.
#pragma once

#include <memory>

#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

struct UnloadBitmap {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using OwnedBitmap = std::unique_ptr<FIBITMAP, UnloadBitmap>;

// Which of FreeImage's writers the quality number reaches.
enum class QualityScope {
  // Every writer gets it as its flags (JPEG's quality, and whatever the
  // number means to the others), except where it would ask for something
  // else entirely (see SaveFlagsFor): the desktop program's saves.
  EveryFormat,
  // JPEG's writer only; every other format is written with its writer's
  // defaults: the command-line tool.
  JpegOnly,
};

// FreeImage's save flags for writing a file of format at quality.
int SaveFlagsFor(FREE_IMAGE_FORMAT format, int quality, QualityScope scope);

struct ToolkitCodec {
  // A new 24-bit bitmap with the pixels that the toolkit's readers find in
  // the file at path; null when they cannot read it, and then outcome (may
  // be null) says EndsEarly where the file ends before its last row.
  FIBITMAP* (*read)(const char* path, ReadOutcome* outcome);
  // Writes the colours of a standard bitmap with the toolkit's writer for
  // the name's extension (no tags; JPEG at quality), completely or not at
  // all (safefile.h). False when no writer knows the name or it failed.
  bool (*write)(FIBITMAP* bitmap, const char* path, int quality);
  // Removes the temporary files of the writes in progress, for a process
  // that is being interrupted (AbandonWritesInProgress in safefile.h): the
  // writers may have a file layer of their own.
  void (*abandonWrites)();
};

// Whether a file that FreeImage could not read goes to the toolkit's
// readers: a regular file that ToolkitMayReadFile lets through. The one
// place that makes this choice, for the holder and for the bitmaps here.
bool MayFallBackToToolkit(const char* path);

// The file at path as a standard bitmap (standardbitmap.h) with the file's
// metadata: FreeImage first, then, when MayFallBackToToolkit, the toolkit's
// readers through toolkit (null: none). Null when neither can read it, and
// then outcome (may be null) says why.
OwnedBitmap LoadStandardBitmap(const char* path, const ToolkitCodec* toolkit, ReadOutcome* outcome);

// Writes a standard bitmap to path as SaveImageFile writes a holder: the
// program's tags are attached, FreeImage writes it with the flags of
// SaveFlagsFor (without the alpha when its writer refuses 32 bits), and
// when FreeImage cannot, the toolkit's writer through toolkit (null: none).
// The file is replaced only after a complete, checked write.
bool SaveStandardBitmap(FIBITMAP* bitmap, const char* path, int quality, QualityScope scope,
                        const ToolkitCodec* toolkit);

// The FreeImage part of SaveStandardBitmap alone: tags, then FreeImage's
// writer, then again without the alpha. False when FreeImage cannot write
// the name or the bitmap, or the write failed; nothing is left behind.
bool SaveWithFreeImageWriters(FIBITMAP* bitmap, const char* path, int quality, QualityScope scope);
