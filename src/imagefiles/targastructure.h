// A structural check of Targa files before FreeImage reads them.
//
// FreeImage's Targa reader sizes its read-ahead buffer as the file's length
// minus where the pixels start. When the header's image identification
// field or colour map reaches past the end of the file, that size is
// negative: the allocation fails, and the reader still returns a bitmap
// whose pixel storage is invalid, which crashes whoever uses it.
#pragma once

// False when the Targa file at path ends before its pixel data begins: its
// 18-byte header, identification field and colour map do not all fit with
// at least one byte after them. True otherwise.
bool TargaHeaderIsSound(const char* path);
