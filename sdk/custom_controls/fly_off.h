#pragma once

// The fly-off popup of a custom button: a small top-level window below the
// button showing each entry's image; a click on an entry picks it.

#include "sdk/custom_controls/controls_internal.h"

#include <vector>

namespace hostsdk::controls {

constexpr char FLYOFF_CLASS_NAME[] = "HostSdkFlyOff";

// What the popup shows: the entries' normal images (or icons) from `images`,
// each `width` x `height`, in `columns` columns; `current` is marked.
struct FlyOffContent {
    HWND button;
    HIMAGELIST images;
    std::vector<FlyOffEntry> entries;
    int current;
    int width;
    int height;
    int columns;
};

// Opens, activates and shows the popup below the button (above it when there
// is no room below); null when it cannot be made. The popup reports back to
// the button through CustButton::FlyOffClosed and CustButton::FlyOffPicked.
HWND OpenFlyOffPopup(FlyOffContent content);

} // namespace hostsdk::controls
