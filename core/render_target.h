#pragma once

// What a render pass works on once the scene has been searched: the frame,
// its material-effects channel, the life rows, and the window for progress.
// Both render paths reach the host through these few steps.

#include "core/render_constants.h"
#include "sdk/bitmap.h"
#include "sdk/host_window.h"

#include <cstddef>
#include <cstdint>

namespace glow {

struct RenderTarget {
    Bitmap* frame;
    PixelStorage* storage;       // null: every row read fails
    const std::uint8_t* channel; // material effects; null: nothing glows
    unsigned char* const* lifeRows;
    int lifeWidth;  // the life rows reach this far, at most the frame width
    int lifeHeight; // and this far down, at most the frame height
    int width;
    int height;
    HWND window;

    // Life bytes of row y, or null when no pixel of the row can glow.
    const unsigned char* LifeRow(int y) const {
        return channel != nullptr && y < lifeHeight ? lifeRows[y] : nullptr;
    }
    const std::uint8_t* ChannelRow(int y) const {
        return channel + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }

    // Reports row y to the window, then asks whether to stop. True: go on.
    bool ReportRow(int y, std::int32_t& abortFlag) const {
        SendMessageA(window, PROGRESS_MESSAGE, static_cast<WPARAM>(y),
                     static_cast<LPARAM>(height - 1));
        SendMessageA(window, CHECK_ABORT_MESSAGE, 0, reinterpret_cast<LPARAM>(&abortFlag));
        return abortFlag == 0;
    }

    // Reads frame row y whole into `row`. False when it cannot be read.
    bool ReadRow(int y, BMM_Color_64* row) const {
        return storage != nullptr && storage->ReadPixels(0, y, width, row) == 1;
    }
};

} // namespace glow
