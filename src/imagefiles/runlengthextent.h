// Whether the pixel data of a Targa or PCX file reaches the last row.
//
// FreeImage's Targa and PCX readers fill a buffer a block at a time and,
// when the file ends inside the last block, decode on from what the buffer
// held before, or leave the rest of the row as it was: the bytes they asked
// for past the end look the same whether the file was whole or cut there.
// The formats' own structure says where the pixels end: uncompressed data
// has a known length, and run-length data is walked packet by packet until
// every pixel of the header's size is accounted for.
#pragma once

// True when the Targa file at path ends before its last pixel.
bool TargaPixelsEndEarly(const char* path);

// True when the PCX file at path ends before its last row. An 8-bit file's
// palette, which follows the pixels, does not count as pixel data.
bool PcxPixelsEndEarly(const char* path);
