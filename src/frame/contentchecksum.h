// A 64-bit checksum of a run of bytes, to tell data read back from the data
// that was written when both sides are in this process: a file replaced by
// another of the same length (another picture of the same size) gives
// another value, but for a chance of one in 2^64. It is no defence against
// someone who forges a file to match, and its values are not kept anywhere
// beyond the process, so they need not agree between machines.
//
// It reads 8-byte words into four independent lanes, so that it keeps pace
// with memory on a photo of tens of megabytes.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint64_t ContentChecksum(const void* data, std::size_t size);
