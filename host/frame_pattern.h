#pragma once

#include <string>

// A path that names one file per frame holds one frame-number pattern in its
// file name: a run of '#' (one per digit, zero-padded: "shot.####.tif" gives
// "shot.0007.tif") or a printf-style "%04d" (zero-padded to four digits) or
// "%d". The folders of the path are taken as they are.

// Whether `path` holds a frame-number pattern; HostError (EXIT_USAGE) when it
// holds more than one. A '%' that does not start a pattern is kept as it is.
bool HasFramePattern(const std::string& path);

// `path` with its pattern replaced by `frame` (a path without one is
// returned as it is). Numbers wider than the pattern are written whole.
std::string ExpandFramePattern(const std::string& path, int frame);
