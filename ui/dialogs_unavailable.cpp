// Builds without a window system have no dialogs: the filter's dialog
// operations do nothing and report that nothing was accepted.

#include "core/image_filter_glow.h"

void ImageFilter_Glow::ShowAbout(HWND) {}

int ImageFilter_Glow::ShowControl(HWND) {
    return 0;
}

int ImageFilter_Glow::HandleSetupMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

void ImageFilter_Glow::ShowCurveEditor(HWND) {}
