// The bytes a toolkit writer encodes an image into, in memory.
//
// wxMemoryOutputStream grows its buffer by a few kilobytes at a time, each
// step a realloc: where realloc copies the block (always, under
// AddressSanitizer; without a spare mapping, elsewhere), writing a photo's
// PNG of tens of megabytes copies gigabytes and takes minutes. This stream
// keeps the bytes in a vector, which grows by doubling. It can seek, as the
// TIFF writer does, and a write past the end leaves zeros in the gap.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/stream.h>

class EncodedImageStream : public wxOutputStream {
 public:
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

  bool IsSeekable() const override { return true; }
  wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(bytes_.size()); }

 protected:
  std::size_t OnSysWrite(const void* buffer, std::size_t size) override;
  wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override;
  wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(position_); }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};
