#include "imagefiles/jpeglibsupport.h"

#include <algorithm>

namespace {

void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1); }

// Level -1 is a warning; the others are traces, which libjpeg only counts.
void WarningJumpsBack(j_common_ptr info, int level) {
  if (level < 0) JumpBack(info);
}

void Quiet(j_common_ptr) {}

// FreeImage's reader reads this much at a time.
constexpr std::size_t kChunk = 4096;

void StartSource(j_decompress_ptr info) { reinterpret_cast<JpegChunkSource*>(info->src)->at = 0; }

boolean NextChunk(j_decompress_ptr info) {
  static const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};
  auto* source = reinterpret_cast<JpegChunkSource*>(info->src);
  if (source->at >= source->size) {
    if (source->size == 0) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEndMarker;
    source->manager.bytes_in_buffer = sizeof kEndMarker;
    return TRUE;
  }
  const std::size_t count = std::min(kChunk, source->size - source->at);
  source->manager.next_input_byte = source->file + source->at;
  source->manager.bytes_in_buffer = count;
  source->at += count;
  return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = *info->src;
  if (count <= 0) return;
  while (static_cast<std::size_t>(count) > source.bytes_in_buffer) {
    count -= static_cast<long>(source.bytes_in_buffer);
    NextChunk(info);
  }
  source.next_input_byte += count;
  source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void EndSource(j_decompress_ptr) {}

}  // namespace

jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap) {
  jpeg_std_error(&trap->manager);
  trap->manager.error_exit = JumpBack;
  trap->manager.output_message = Quiet;
  if (trap->stopAtWarning) trap->manager.emit_message = WarningJumpsBack;
  return &trap->manager;
}

void InstallChunkSource(jpeg_decompress_struct* info, JpegChunkSource* source, const std::uint8_t* file,
                        std::size_t size) {
  source->file = file;
  source->size = size;
  source->at = 0;
  source->manager.next_input_byte = nullptr;
  source->manager.bytes_in_buffer = 0;
  source->manager.init_source = StartSource;
  source->manager.fill_input_buffer = NextChunk;
  source->manager.skip_input_data = SkipBytes;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = EndSource;
  info->src = &source->manager;
}

bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to) {
  // The metadata models and, with them, the resolution.
  if (!FreeImage_CloneMetadata(to, from)) return false;
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
  if (profile != nullptr && profile->data != nullptr && profile->size > 0) {
    FIICCPROFILE* copy = FreeImage_CreateICCProfile(to, profile->data, profile->size);
    if (copy == nullptr || copy->data == nullptr) return false;
    copy->flags = profile->flags;
  }
  if (FIBITMAP* thumbnail = FreeImage_GetThumbnail(from)) {
    if (!FreeImage_SetThumbnail(to, thumbnail)) return false;
  }
  return true;
}
