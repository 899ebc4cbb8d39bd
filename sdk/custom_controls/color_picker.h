#pragma once

// The system colour picker, titled and centred over its owner.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace hostsdk::controls {

// Shows the picker (modal to `owner`) starting at `initial`, with `title` as its
// caption when not empty. The colour picked, or nothing when cancelled.
std::optional<COLORREF> PickColor(HWND owner, COLORREF initial, const std::string& title);

} // namespace hostsdk::controls
