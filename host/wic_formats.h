#pragma once

// The imaging component's pixel formats that are read sample by sample, as
// sample layouts.

#include "host/sample_layout.h"

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <wincodec.h>

#include <optional>

namespace imageio {

// The layout of one of the imaging component's pixel formats that are read
// sample by sample; unset for any other.
std::optional<SampleLayout> KnownLayout(const WICPixelFormatGUID& format);

} // namespace imageio
