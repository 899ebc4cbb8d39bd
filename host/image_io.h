#pragma once

#include "host/atomic_file.h"

#include "host/images.h"

#include <string>

// Reading and writing PNG and TIFF files through Windows' imaging component,
// and by hand the TIFF layouts that it refuses (uncompressed, PackBits or
// LZW). Failures throw HostError with EXIT_BAD_INPUT.

// Any PNG or TIFF as 16-bit RGBA: grey, grey+alpha, RGB, RGBA or palette, 1 to
// 16 bits a sample. 16-bit samples as stored, 8-bit ones and palette entries
// times 257, lower depths stretched to 0..65535; full alpha where the file has
// none. Other pixel formats that the imaging component decodes (CMYK, say)
// come through its converter at 8 bits a channel.
FrameImage ReadFrameImage(const std::string& path);

// A mask (life or material-effects bytes), one byte per pixel, from a PNG or
// TIFF that holds one channel's worth: grey of any depth, a palette whose
// entries are all grey, or RGB(A) whose three channels are equal in every
// pixel (alpha is ignored). 16-bit samples are rounded to the nearest
// value / 257, lower depths stretched to 0..255. Anything else is refused with
// what the file is. With a width and height, an image of another size is
// refused before its pixels are decoded.
ByteImage ReadByteImage(const std::string& path, int width = -1, int height = -1);

// Writes by the extension of `path`: .tif/.tiff as 16-bit RGBA, exactly the
// frame's values; .png as 8-bit RGBA, each channel's high byte. The image is
// encoded in memory, written beside its place with every write checked, and
// renamed over it once complete (ReplaceWithCompleteFiles).
void WriteFrameImage(const std::string& path, const FrameImage& image);
// The same as one of several files written together (ReplaceWithCompleteFiles);
// `image` must outlive the write.
FileWrite FrameImageWrite(const std::string& path, const FrameImage& image);

// An 8-bit single-channel image (life or material-effects bytes) as a PNG or
// TIFF, one of several files written together.
FileWrite ByteImageWrite(const std::string& path, const ByteImage& image);

// Whether `path` names a TIFF, which holds 16-bit samples exactly.
bool IsSixteenBitImagePath(const std::string& path);

// Whether WriteFrameImage knows the extension of `path`.
bool IsWritableImagePath(const std::string& path);
