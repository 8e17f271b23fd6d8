// A structural check of Photoshop files before FreeImage reads them.
//
// FreeImage's PSD reader trusts the run-length table of the merged image:
// a file cut short inside the table or the image data, or a run that reaches
// past its row's bytes, makes it copy with negative or overlong lengths, far
// outside its buffers. This check walks the table and every row's runs with
// a small read buffer and no allocation that depends on the file.
#pragma once

// False when the PSD or PSB file at path is cut short before the end of its
// merged image data, or when a run-length row's runs do not add up within
// the row's stated byte count. True for sound files, for image data that is
// not run-length compressed, and for files that are no PSD at all.
bool PsdImageDataIsSound(const char* path);
