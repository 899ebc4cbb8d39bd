// InitCustomControls: registers the SDK's control classes as global classes of
// the SDK's own module, so that the dialog templates of any module find them.

#include "sdk/custom_controls/controls_internal.h"

namespace hostsdk::controls {

namespace {
// Any object inside the SDK's module; its address tells the module apart.
const char moduleMarker = 0;
} // namespace

// Finds the module that contains moduleMarker, which is the module this code is linked into,
// without raising that module's reference count. If the lookup fails, it falls back to the
// executable's own handle.
HINSTANCE SdkInstance() {
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           &moduleMarker, &module) == 0) {
        return GetModuleHandleA(nullptr);
    }
    return module;
}

// Registers each class name once per module. A class already known to the SDK's instance returns
// true and is left unchanged, and a failed register that reports an existing class also counts as
// success. CS_GLOBALCLASS is always added, and every class reserves STATE_EXTRA_BYTES of window
// extra bytes.
bool RegisterControlClass(const char* name, WNDPROC procedure, UINT style, LPCSTR cursor) {
    const HINSTANCE instance = SdkInstance();
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, name, &existing) != 0) {
        return true;
    }
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = STATE_EXTRA_BYTES;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, cursor);
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Tells a control's kind by its class window procedure, not by its class name. A null window, a
// destroyed window, or a window with any other procedure gives false.
bool IsWindowOfClass(HWND window, WNDPROC procedure) {
    if (window == nullptr || IsWindow(window) == 0) {
        return false;
    }
    return GetClassLongPtrA(window, GCLP_WNDPROC) == reinterpret_cast<ULONG_PTR>(procedure);
}

void SendCommandToParent(HWND control, int code) {
    const HWND parent = GetParent(control);
    if (parent != nullptr) {
        // The control ID goes in the low word and `code` in the high word.
        SendMessageA(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(control), code),
                     reinterpret_cast<LPARAM>(control));
    }
}

} // namespace hostsdk::controls

// The instance argument is ignored, because every class goes to SdkInstance. When the extended
// initialisation fails, the older InitCommonControls is called instead.
void InitCustomControls(HINSTANCE /*instance*/) {
    using namespace hostsdk::controls;
    INITCOMMONCONTROLSEX common{};
    common.dwSize = sizeof common;
    common.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    if (InitCommonControlsEx(&common) == 0) {
        InitCommonControls();
    }
    RegisterCustEditClass();
    RegisterSpinnerClass();
    RegisterColorSwatchClass();
    RegisterCustButtonClass();
    RegisterFlyOffClass();
}
