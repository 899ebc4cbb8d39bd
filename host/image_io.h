#pragma once

#include "host/atomic_file.h"

#include "host/images.h"

#include <string>

// Reading and writing PNG and TIFF files through Windows' imaging component.
// Failures throw HostError with EXIT_BAD_INPUT.

// Any PNG or TIFF that the imaging component decodes, as 16-bit RGBA: 16-bit
// samples as stored, 8-bit samples scaled by 257, full alpha where the file
// has none.
FrameImage ReadFrameImage(const std::string& path);

// An 8-bit single-channel PNG or TIFF, one byte per pixel as stored.
// With a width and height, an image of another size is refused before its
// pixels are decoded.
ByteImage ReadByteImage(const std::string& path, int width = -1, int height = -1);

// Writes by the extension of `path`: .tif/.tiff as 16-bit RGBA, exactly the
// frame's values; .png as 8-bit RGBA, each channel's high byte. The file is
// written beside its place and renamed over it once complete.
void WriteFrameImage(const std::string& path, const FrameImage& image);
// The same as one of several files written together (ReplaceWithCompleteFiles);
// `image` must outlive the write.
FileWrite FrameImageWrite(const std::string& path, const FrameImage& image);

// An 8-bit single-channel image (life or material-effects bytes) as a PNG or
// TIFF, one of several files written together.
FileWrite ByteImageWrite(const std::string& path, const ByteImage& image);

// Whether WriteFrameImage knows the extension of `path`.
bool IsWritableImagePath(const std::string& path);
