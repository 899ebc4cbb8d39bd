// The edit field linked to a spinner: a subclass (its previous window
// procedure kept in a window property) that hands the typed text to the
// spinner when Enter is pressed or the field loses the focus.

#include "sdk/custom_controls/spinner.h"

namespace hostsdk::controls {

namespace {

constexpr char SPINNER_PROPERTY[] = "HostSdk.LinkedSpinner";
constexpr char PREVIOUS_PROC_PROPERTY[] = "HostSdk.LinkedEditProc";

Spinner* LinkedSpinner(HWND edit) {
    return static_cast<Spinner*>(GetPropA(edit, SPINNER_PROPERTY));
}

WNDPROC PreviousProc(HWND edit) {
    return reinterpret_cast<WNDPROC>(GetPropA(edit, PREVIOUS_PROC_PROPERTY));
}

LRESULT CALLBACK LinkedEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the edit field's previous window procedure back when no other subclass
// came after this one; otherwise this one stays in the chain and passes
// everything on.
void Unsubclass(HWND edit) {
    const WNDPROC previous = PreviousProc(edit);
    if (previous == nullptr) {
        return;
    }
    if (GetWindowLongPtrA(edit, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&LinkedEditProc)) {
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(edit, PREVIOUS_PROC_PROPERTY);
    }
}

bool IsEnter(const MSG* keyMessage) {
    return keyMessage != nullptr &&
           (keyMessage->message == WM_KEYDOWN || keyMessage->message == WM_CHAR) &&
           keyMessage->wParam == VK_RETURN;
}

LRESULT CALLBACK LinkedEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = PreviousProc(edit);
    if (previous == nullptr) {
        return DefWindowProcA(edit, message, wParam, lParam);
    }
    Spinner* spinner = LinkedSpinner(edit);
    if (message == WM_NCDESTROY) {
        RemovePropA(edit, SPINNER_PROPERTY);
        if (spinner != nullptr) {
            spinner->EditDestroyed();
        }
        Unsubclass(edit);
        RemovePropA(edit, PREVIOUS_PROC_PROPERTY);
        return CallWindowProcA(previous, edit, message, wParam, lParam);
    }
    if (spinner != nullptr) {
        try {
            switch (message) {
            case WM_GETDLGCODE: {
                // Enter belongs to the field, not to the dialog's default button.
                const LRESULT code = CallWindowProcA(previous, edit, message, wParam, lParam);
                return IsEnter(reinterpret_cast<const MSG*>(lParam)) ? code | DLGC_WANTMESSAGE
                                                                     : code;
            }
            case WM_KEYDOWN:
                if (wParam == VK_RETURN) {
                    spinner->CommitEditText();
                    SendMessageA(edit, EM_SETSEL, 0, -1);
                    return 0;
                }
                break;
            case WM_CHAR:
                if (wParam == VK_RETURN) {
                    return 0;
                }
                break;
            case WM_KILLFOCUS:
                spinner->CommitEditText();
                break;
            default:
                break;
            }
        } catch (...) {
            // The edit field's own handling below still runs.
        }
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
}

} // namespace

void AttachEdit(HWND edit, Spinner* spinner) {
    if (PreviousProc(edit) == nullptr) {
        const LONG_PTR previous = GetWindowLongPtrA(edit, GWLP_WNDPROC);
        if (previous == 0 ||
            SetPropA(edit, PREVIOUS_PROC_PROPERTY, reinterpret_cast<HANDLE>(previous)) == 0) {
            return;
        }
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LinkedEditProc));
    }
    SetPropA(edit, SPINNER_PROPERTY, static_cast<HANDLE>(spinner));
}

void DetachEdit(HWND edit) {
    if (IsWindow(edit) == 0) {
        return;
    }
    RemovePropA(edit, SPINNER_PROPERTY);
    Unsubclass(edit);
}

} // namespace hostsdk::controls
