// The system colour picker (ChooseColorA) with a caption of the caller's: a
// hook sets the caption and centres the picker when it opens.

#include "sdk/custom_controls/color_picker.h"

#include "sdk/custom_controls.h"

#include <commdlg.h>

namespace hostsdk::controls {

namespace {

// The sixteen custom colours the picker offers, kept for the whole session.
COLORREF customColors[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

UINT_PTR CALLBACK PickerHook(HWND dialog, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return 0;
    }
    const auto* request = reinterpret_cast<const CHOOSECOLORA*>(lParam);
    if (request != nullptr) {
        const auto* title = reinterpret_cast<const char*>(request->lCustData);
        if (title != nullptr && *title != '\0') {
            SetWindowTextA(dialog, title);
        }
        CenterWindow(dialog, request->hwndOwner);
    }
    return TRUE;
}

} // namespace

std::optional<COLORREF> PickColor(HWND owner, COLORREF initial, const std::string& title) {
    CHOOSECOLORA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.rgbResult = initial;
    request.lpCustColors = customColors;
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    request.lCustData = reinterpret_cast<LPARAM>(title.c_str());
    request.lpfnHook = PickerHook;
    if (ChooseColorA(&request) == 0) {
        return std::nullopt;
    }
    return request.rgbResult;
}

} // namespace hostsdk::controls
