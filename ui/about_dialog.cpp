/*
 * Shows the modal about box from the library's dialog resources and runs its messages. On creation
 * it centres itself on its parent and sets the arrow cursor. OK, Cancel and the close box each end
 * it with result 1, and other commands and messages are left alone.
 */
#include "core/image_filter_glow.h"
#include "plugin/lib_instance.h"
#include "sdk/custom_controls.h"
#include "ui/resource_ids.h"
#include "ui/setup_dialog.h"

void ImageFilter_Glow::ShowAbout(HWND parent) {
    // The result of DialogBoxParamA is not used. The lParam passed here is ignored by
    // AboutDialogProc.
    DialogBoxParamA(LibInstance, MAKEINTRESOURCEA(IDD_ABOUT), parent, AboutDialogProc,
                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); // the standard arrow
        return 1;
    case WM_COMMAND:
        // The dialog manager turns Enter into IDOK and Escape into IDCANCEL, so both keys close
        // the box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
        }
        return 1;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return 1;
    default:
        return 0;
    }
}
