// A structural check of PCX files after FreeImage reads them.
//
// FreeImage's PCX reader fills a buffer 2 KB at a time and, when the file
// ends inside the last block, decodes on from what the buffer held before:
// the bytes it asked for past the end look the same whether the file was
// whole or cut there. The format's own structure says where the pixels end:
// uncompressed data has a known length, and run-length data is walked until
// every byte of the header's rows is accounted for.
#pragma once

// True when the PCX file at path ends before its last row. An 8-bit file's
// palette, which follows the pixels, does not count as pixel data.
bool PcxPixelsEndEarly(const char* path);
