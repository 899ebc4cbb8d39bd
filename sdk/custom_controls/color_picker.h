#pragma once

// The system colour picker, titled and centred over its owner.

#include "sdk/win32.h"

#include <optional>
#include <string>

namespace hostsdk::controls {

// Shows the picker (modal to `owner`) starting at `initial`, with `title` as its
// caption when not empty. The colour picked, or nothing when cancelled.
std::optional<COLORREF> PickColor(HWND owner, COLORREF initial, const std::string& title);

} // namespace hostsdk::controls
