// CustEdit: the system edit field under the SDK's class name (a superclass
// that keeps all of the edit field's behaviour).

#include "sdk/custom_controls/controls_internal.h"

namespace hostsdk::controls {

namespace {

WNDPROC systemEditProc = nullptr;

LRESULT CALLBACK CustEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (systemEditProc == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return CallWindowProcA(systemEditProc, window, message, wParam, lParam);
}

} // namespace

bool RegisterCustEditClass() {
    const HINSTANCE instance = SdkInstance();
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, CUSTEDIT_CLASS_NAME, &existing) != 0) {
        return true;
    }
    WNDCLASSEXA edit{};
    edit.cbSize = sizeof edit;
    if (GetClassInfoExA(nullptr, "EDIT", &edit) == 0) {
        return false;
    }
    systemEditProc = edit.lpfnWndProc;
    edit.cbSize = sizeof edit;
    edit.lpfnWndProc = CustEditProc;
    edit.style |= CS_GLOBALCLASS;
    edit.hInstance = instance;
    edit.lpszClassName = CUSTEDIT_CLASS_NAME;
    edit.lpszMenuName = nullptr;
    return RegisterClassExA(&edit) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace hostsdk::controls
