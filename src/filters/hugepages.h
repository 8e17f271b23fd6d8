// Huge-page advice for large working buffers.
#pragma once

#include <cstddef>

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Asks the system to back the whole 2 MB pages within a block by huge pages:
// a fresh 12-megapixel plane otherwise costs some 12,000 page faults on first
// touch. Only advice; without huge pages everything works, just slower.
void AdviseHugePages(void* data, std::size_t bytes);
