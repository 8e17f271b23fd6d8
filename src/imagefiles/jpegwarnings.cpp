#include "imagefiles/jpegwarnings.h"

// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

void Format(j_common_ptr info, char (&text)[JMSG_LENGTH_MAX]) {
  if (text[0] == '\0') info->err->format_message(info, text);
}

}  // namespace

void JpegWarnings::Note(j_common_ptr info) {
  const jpeg_error_mgr& error = *info->err;
  switch (error.msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JERR_UNKNOWN_MARKER:
      if (inScans_) {
        corrupt_ = true;
      } else {
        Format(info, harmless_);
      }
      return;
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      Format(info, harmless_);
      return;
    case JWRN_JPEG_EOF:
      ranOut_ = true;
      Format(info, endOfFile_);
      return;
    case JWRN_HIT_MARKER:
      // The marker that ended the data is the one libjpeg now holds.
      if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->unread_marker == JPEG_EOI) {
        cut_ = true;
      } else {
        corrupt_ = true;
      }
      return;
    case JWRN_MUST_RESYNC:
      // The marker found where a restart marker was due.
      if (error.msg_parm.i[0] == JPEG_EOI) {
        cut_ = true;
      } else {
        corrupt_ = true;
      }
      return;
    default:
      corrupt_ = true;
      return;
  }
}

void JpegWarnings::NoteScan(const jpeg_decompress_struct& info) {
  for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    if (info.cur_comp_info[i] != nullptr) componentsScanned_ |= 1ul << info.cur_comp_info[i]->component_index;
  }
}

bool JpegWarnings::EveryCoefficientCoded(const jpeg_decompress_struct& info) const {
  if (info.progressive_mode) {
    if (info.coef_bits == nullptr) return false;
    for (int c = 0; c < info.num_components; ++c) {
      for (int k = 0; k < DCTSIZE2; ++k) {
        if (info.coef_bits[c][k] != 0) return false;
      }
    }
    return true;
  }
  for (int c = 0; c < info.num_components; ++c) {
    if ((componentsScanned_ & (1ul << c)) == 0) return false;
  }
  return true;
}

ReadFailure JpegWarnings::Verdict(bool finished) const {
  if (corrupt_) return ReadFailure::Corrupt;
  if (cut_) return ReadFailure::EndsEarly;
  // Scans missing at the end leave no warning when the end marker follows
  // (a file cut between two scans, an end marker appended).
  if (finished && !everyCoefficientCoded_) return ReadFailure::EndsEarly;
  if (ranOut_ && (!finished || arithmetic_)) return ReadFailure::EndsEarly;
  return ReadFailure::None;
}

std::string JpegWarnings::harmless() const { return harmless_[0] != '\0' ? harmless_ : endOfFile_; }
