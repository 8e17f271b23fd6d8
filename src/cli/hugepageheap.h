// Huge pages for the large blocks that libraries allocate in this process.
//
// FreeImage allocates the decoded image itself, and the C library hands a
// block that large out as a fresh mapping of small pages, each of which is
// cleared and mapped on its first touch: on the virtual machines this tool
// often runs on, that costs a good part of the decode. This makes the
// allocator serve every block from its heap, keep what is freed, and marks
// the heap's next `bytes` for huge pages, so that such a block is mapped in
// a few large steps. Only for a short-lived process such as this tool: the
// memory is not given back before the process ends.
#pragma once

#include <cstddef>

void ServeLargeBlocksFromHugePages(std::size_t bytes);
