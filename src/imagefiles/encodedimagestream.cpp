/*
 * Writes and seeks share one position: a seek only moves it, and the next write overwrites from
 * there, lengthening the vector when it runs past the end.
 */
#include "imagefiles/encodedimagestream.h"

#include <cstring>
#include <new>

std::size_t EncodedImageStream::OnSysWrite(const void* buffer, std::size_t size) {
  try {
    if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
  } catch (const std::bad_alloc&) {
    // The failed resize left the bytes and the position as they were, so what was written before
    // still stands.
    m_lasterror = wxSTREAM_WRITE_ERROR;
    return 0;
  }
  if (size > 0) std::memcpy(bytes_.data() + position_, buffer, size);
  position_ += size;
  return size;
}

wxFileOffset EncodedImageStream::OnSysSeek(wxFileOffset offset, wxSeekMode mode) {
  wxFileOffset from = 0;
  if (mode == wxFromCurrent) from = static_cast<wxFileOffset>(position_);
  if (mode == wxFromEnd) from = static_cast<wxFileOffset>(bytes_.size());
  const wxFileOffset target = from + offset;
  if (target < 0) return wxInvalidOffset;
  position_ = static_cast<std::size_t>(target);
  return target;
}
