// What libjpeg's warnings about a file say of the pixels it decodes.
//
// libjpeg reads on through damage: where the data of a scan runs out, or a
// code or a marker is not what it expects, it warns, makes up what it could
// not read (grey rows, lost refinements) and goes on. Only some warnings
// cost no pixel. Every warning of a read is judged here, not only the first
// one that libjpeg prints:
// - harmless: stray bytes before a marker, and an unsupported marker
//   skipped as such, before the first scan; an unknown JFIF version; a bad
//   ICC chunk;
// - the file ends early: a scan's data ran into the end marker (HIT_MARKER,
//   or MUST_RESYNC where a restart marker was due), or the file ended
//   before its end marker (JPEG_EOF) while the image was not whole;
// - corrupt: a bad Huffman or arithmetic code, a restart marker out of
//   place, a scan's data ended by a marker other than the end marker,
//   stray bytes (or an unsupported marker) met after the first scan's
//   header (the decoder skipped data to find the next marker), and any
//   other warning.
// The file also ends early, with or without its end marker, where a
// component was in no scan or, in a progressive file, a coefficient was not
// refined to its last bit: scans are missing, which libjpeg leaves grey or
// coarse without a word. The end of the file before its end marker costs
// nothing when the image was whole: no scan's data ran out and every
// coefficient was coded. An arithmetic decoder reads zeros past the end of
// its data without a warning, so there the end of the file always counts
// as damage.
#pragma once

#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "imagefiles/readoutcome.h"

class JpegWarnings {
 public:
  // The decompressor has read the headers up to its first scan: what is
  // stray from now on was skipped inside or between scans.
  void EnterScans(const jpeg_decompress_struct& info) {
    inScans_ = true;
    arithmetic_ = info.arith_code != FALSE;
  }

  // Notes the warning (or skipped unsupported marker) libjpeg is emitting,
  // with its code and parameters in info->err.
  void Note(j_common_ptr info);

  // Notes the components of the scan the decompressor is in.
  void NoteScan(const jpeg_decompress_struct& info);

  // Notes whether every coefficient was coded, once the decompressor has
  // given the last row (before jpeg_finish_decompress frees what says so).
  void NoteLastRow(const jpeg_decompress_struct& info) { everyCoefficientCoded_ = EveryCoefficientCoded(info); }

  // EndsEarly or Corrupt when the warnings say that pixels were lost or
  // made up, else None. `finished`: the decompressor gave the last row and
  // read the file to its end marker (real or made up at the end of the
  // file) without an error.
  ReadFailure Verdict(bool finished) const;

  // The first warning that cost no pixel, in libjpeg's words; empty when
  // none. Meaningful when Verdict gives None.
  std::string harmless() const;

 private:
  bool EveryCoefficientCoded(const jpeg_decompress_struct& info) const;

  bool inScans_ = false;
  bool arithmetic_ = false;
  bool everyCoefficientCoded_ = false;
  bool ranOut_ = false;     // the file ended before its end marker
  bool cut_ = false;        // a scan's data ran into the end marker
  bool corrupt_ = false;    // data was garbled or skipped
  unsigned long componentsScanned_ = 0;  // a bit per component index
  // Filled in from libjpeg's callbacks, which must not throw.
  char harmless_[JMSG_LENGTH_MAX] = {};
  char endOfFile_[JMSG_LENGTH_MAX] = {};
};
