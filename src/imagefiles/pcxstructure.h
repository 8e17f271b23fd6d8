// Structural checks of PCX files, before and after FreeImage reads them.
//
// FreeImage's PCX reader decodes each row into a buffer of the header's
// bytes per line for every plane, and then takes each pixel's bits from the
// planes at the pixel's place in a plane's line: with fewer bytes per line
// than a row of the image needs, it reads past its buffer.
//
// FreeImage's PCX reader fills a buffer 2 KB at a time and, when the file
// ends inside the last block, decodes on from what the buffer held before:
// the bytes it asked for past the end look the same whether the file was
// whole or cut there. The format's own structure says where the pixels end:
// uncompressed data has a known length, and run-length data is walked until
// every byte of the header's rows is accounted for.
#pragma once

// False when the PCX file at path (starting with 0x0A) holds fewer bytes per
// line than a row of its width needs at its bits per pixel. True otherwise.
bool PcxHeaderIsSound(const char* path);

// True when the PCX file at path ends before its last row. An 8-bit file's
// palette, which follows the pixels, does not count as pixel data.
bool PcxPixelsEndEarly(const char* path);
