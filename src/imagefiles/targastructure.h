// Structural checks of Targa files, before and after FreeImage reads them.
//
// FreeImage's Targa reader sizes its read-ahead buffer as the file's length
// minus where the pixels start. When the header's image identification
// field or colour map reaches past the end of the file, that size is
// negative: the allocation fails, and the reader still returns a bitmap
// whose pixel storage is invalid, which crashes whoever uses it.
//
// When the file ends inside the reader's last block, the reader leaves the
// rest of the row as it was: the bytes it asked for past the end look the
// same whether the file was whole or cut there. The format's own structure
// says where the pixels end: uncompressed data has a known length, and
// run-length data is walked packet by packet until every pixel of the
// header's size is accounted for.
#pragma once

// False when the Targa file at path ends before its pixel data begins: its
// 18-byte header, identification field and colour map do not all fit with
// at least one byte after them. False as well for run-length data when
// fewer bytes follow the colour map than the header claims rows: FreeImage's
// reader reads ahead a share of the rest of the file per row, that many
// bytes divided by the rows, and with a share of nothing it reads outside
// its empty buffer. True otherwise.
bool TargaHeaderIsSound(const char* path);

// True when the Targa file at path ends before its last pixel.
bool TargaPixelsEndEarly(const char* path);
