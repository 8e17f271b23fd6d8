/*
 * Reads a JPEG file's headers through libjpeg and works out a lower bound on the file's size from
 * the blocks of its first scan. ReadJpegHeaderFacts brings the decompressor to that scan, then
 * JpegMinimumBytes counts its blocks through BlocksInScan. A libjpeg error that jumps back ends in
 * no facts.
 */
#include "imagefiles/jpegheader.h"

#include <sys/stat.h>

#include "imagefiles/filebytes.h"
#include "imagefiles/jpeglibsupport.h"

namespace {

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The blocks of the scan the decompressor is at.
std::uint64_t BlocksInScan(const jpeg_decompress_struct& info) {
  if (info.comps_in_scan == 1) {
    const jpeg_component_info& component = *info.cur_comp_info[0];
    return std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
  }
  // Partial MCUs count whole: 100 x 100 pixels with sampling factors 2x2, 1x1 and 1x1 make 7 x 7
  // MCUs of 6 blocks, 294 blocks in all, which need at least 37 bytes.
  const std::uint64_t mcuColumns = CeilDiv(info.image_width, std::uint64_t(info.max_h_samp_factor) * DCTSIZE);
  const std::uint64_t mcuRows = CeilDiv(info.image_height, std::uint64_t(info.max_v_samp_factor) * DCTSIZE);
  std::uint64_t blocksPerMcu = 0;
  for (int i = 0; i < info.comps_in_scan; ++i) {
    blocksPerMcu += std::uint64_t(info.cur_comp_info[i]->h_samp_factor) * info.cur_comp_info[i]->v_samp_factor;
  }
  return mcuColumns * mcuRows * blocksPerMcu;
}

}  // namespace

std::uint64_t JpegMinimumBytes(const jpeg_decompress_struct& info, std::uint64_t scanStart) {
  if (info.arith_code || info.Ss != 0 || info.comps_in_scan < 1) return 0;
  return scanStart + CeilDiv(BlocksInScan(info), 8);
}

std::optional<JpegHeaderFacts> ReadJpegHeaderFacts(const char* path) {
  const FilePtr file = OpenForReading(path);
  struct stat status;
  if (!file || ::fstat(::fileno(file.get()), &status) != 0) return std::nullopt;
  JpegWarnings warnings;
  JpegErrorTrap trap;
  // Makes JumpBack note an unknown marker and return instead of ending the read.
  trap.warnings = &warnings;
  jpeg_decompress_struct info;
  JpegChunkSource source;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  InstallChunkSource(&info, &source, file.get());
  jpeg_read_header(&info, TRUE);
  JpegHeaderFacts facts;
  facts.width = info.image_width;
  facts.height = info.image_height;
  facts.progressive = info.progressive_mode != FALSE;
  facts.arithmetic = info.arith_code != FALSE;
  // Works only at this point: jpeg_read_header has stopped at the first scan and nothing has read
  // on.
  facts.minimumBytes = JpegMinimumBytes(info, BytesTaken(source));
  facts.fileBytes = static_cast<std::uint64_t>(status.st_size);
  jpeg_destroy_decompress(&info);
  return facts;
}
