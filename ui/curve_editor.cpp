/*
 * Runs the modal curve editor for the entry of the module-wide working curve table chosen by
 * EditCurveIndex. ShowCurveEditor registers the graph class and opens the dialog with the filter
 * as its parameter. WM_INITDIALOG keeps that pointer in the dialog's user data, loads the fly-off
 * images and sets the clip spinners. Spinner changes and fly-off picks write into the working
 * entry at once and repaint the graph. OK and closing also copy the entry into the filter's
 * settings through StoreEditCurve.
 */
#include "ui/curve_editor.h"

#include "core/image_filter_glow.h"
#include "plugin/lib_instance.h"
#include "sdk/custom_controls.h"
#include "ui/edit_curves.h"
#include "ui/resource_ids.h"

namespace {

// These match the tile size of the curve-type bitmap, so the image list cuts it into one picture
// per type.
constexpr int CURVE_TYPE_IMAGE_WIDTH = 36;
constexpr int CURVE_TYPE_IMAGE_HEIGHT = 34;
constexpr int FLY_OFF_DIRECTION = 6;

// The fly-off button's images, made at initialization and destroyed with the
// editor. Module-wide, like the working curve table: one editor at a time.
HIMAGELIST CurveTypeImages = nullptr;

// One fly-off entry per curve type: entry i shows image i in every state.
constexpr FlyOffEntry CURVE_TYPE_ENTRIES[] = {
    {0, 0, 0, 0, nullptr, nullptr},
    {1, 1, 1, 1, nullptr, nullptr},
    {2, 2, 2, 2, nullptr, nullptr},
};

void RegisterCurveGraphClass() {
    WNDCLASSA graphClass{};
    graphClass.style = 0;
    graphClass.lpfnWndProc = CurveGraphWndProc;
    graphClass.hInstance = LibInstance;
    graphClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // the standard arrow
    graphClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    graphClass.lpszClassName = CURVE_GRAPH_CLASS;
    RegisterClassA(&graphClass); // from the second run on the class exists: ignored
}

// When the button cannot be reached, the working entry's own type is returned, so committing then
// leaves the type as it was.
int CurrentFlyOff(HWND dialog) {
    ICustButton* button = GetICustButton(GetDlgItem(dialog, IDC_CURVE_TYPE));
    if (button == nullptr) {
        return GetEditCurveType(EditCurveIndex);
    }
    const int entry = button->GetCurrentFlyOff();
    ReleaseICustButton(button);
    return entry;
}

void Redraw(HWND dialog) {
    HWND graph = GetDlgItem(dialog, IDC_CURVE_GRAPH);
    InvalidateRect(graph, nullptr, TRUE);
    UpdateWindow(graph);
    UpdateWindow(GetParent(dialog));
}

int InitCurveEditor(HWND dialog, LPARAM filter) {
    const int index = EditCurveIndex;
    // CommitCurve reads the filter back from here; lParam is the this pointer passed by
    // ShowCurveEditor.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, filter);

    ICustButton* button = GetICustButton(GetDlgItem(dialog, IDC_CURVE_TYPE));
    const std::int32_t type = GetEditCurveType(index);
    if (button != nullptr) {
        // Three entries, starting on the working curve's current type.
        button->SetFlyOff(3, CURVE_TYPE_ENTRIES, 0, type, FLY_OFF_DIRECTION, 1);
        CurveTypeImages =
            ImageList_Create(CURVE_TYPE_IMAGE_WIDTH, CURVE_TYPE_IMAGE_HEIGHT, ILC_MASK, 3, 0);
        HBITMAP image = LoadBitmapA(LibInstance, MAKEINTRESOURCEA(IDB_CURVE_TYPES));
        HBITMAP mask = LoadBitmapA(LibInstance, MAKEINTRESOURCEA(IDB_CURVE_TYPES_MASK));
        // ImageList_Add copies the pixels, so the loaded bitmaps are deleted straight away.
        ImageList_Add(CurveTypeImages, image, mask);
        DeleteObject(image);
        DeleteObject(mask);
        // All four button states show the picture of the current type.
        button->SetImages(CurveTypeImages, type, type, type, type, CURVE_TYPE_IMAGE_WIDTH,
                          CURVE_TYPE_IMAGE_HEIGHT);
        ReleaseICustButton(button);
    }

    InitClipSpinner(dialog, IDC_HIGH_CLIP_SPIN, IDC_HIGH_CLIP_EDIT, GetEditCurveHigh(index));
    InitClipSpinner(dialog, IDC_LOW_CLIP_SPIN, IDC_LOW_CLIP_EDIT, GetEditCurveLow(index));
    CenterWindow(dialog, GetParent(dialog));
    return 1;
}

// A clip whose spinner the host cannot supply keeps its value.
void TakeClips(HWND dialog, int index) {
    SetEditCurveHigh(index, GetSpinnerFloat(dialog, IDC_HIGH_CLIP_SPIN, GetEditCurveHigh(index)));
    SetEditCurveLow(index, GetSpinnerFloat(dialog, IDC_LOW_CLIP_SPIN, GetEditCurveLow(index)));
}

int CommitCurve(HWND dialog) {
    const int index = EditCurveIndex;
    auto* filter = reinterpret_cast<ImageFilter_Glow*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    TakeClips(dialog, index);
    // The type is read again from the button, so the stored curve matches what the button shows.
    SetEditCurveType(index, CurrentFlyOff(dialog));
    if (filter != nullptr) {
        // Only this step changes the filter's settings; without a filter pointer the edit stays in
        // the working table alone.
        filter->StoreEditCurve(index);
    }
    EndDialog(dialog, 1);
    return 1;
}

int OnCurveCommand(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == IDOK) {
        return CommitCurve(dialog);
    }
    if (LOWORD(wParam) == IDC_CURVE_TYPE && HIWORD(wParam) == CBN_FLYOFF_PICKED) {
        // A pick updates only the working entry; the filter's settings wait for OK or for closing.
        SetEditCurveType(EditCurveIndex, CurrentFlyOff(dialog));
        Redraw(dialog);
    }
    return 1; // every other command, Escape's IDCANCEL included, changes nothing
}

int DestroyCurveEditor() {
    // Cleared after destroying, so the next editor starts without a stale list and a second
    // WM_DESTROY does nothing.
    if (CurveTypeImages != nullptr) {
        ImageList_Destroy(CurveTypeImages);
        CurveTypeImages = nullptr;
    }
    return 1;
}

} // namespace

void ImageFilter_Glow::ShowCurveEditor(HWND parent) {
    RegisterCurveGraphClass();
    DialogBoxParamA(LibInstance, MAKEINTRESOURCEA(IDD_CURVE_EDITOR), parent, CurveDialogProc,
                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CurveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return InitCurveEditor(dialog, lParam);
    case CC_SPINNER_CHANGE:
        TakeClips(dialog, EditCurveIndex);
        Redraw(dialog);
        return 1;
    case WM_COMMAND:
        return OnCurveCommand(dialog, wParam);
    case WM_CLOSE:
        // Closing the window keeps the edits, the same as OK.
        return CommitCurve(dialog);
    case WM_DESTROY:
        return DestroyCurveEditor();
    default:
        // Returning 0 leaves the message to the dialog manager.
        return 0;
    }
}

float GetSpinnerFloat(HWND dialog, int spinnerId, float missing) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
    if (spinner == nullptr) {
        return missing;
    }
    const float value = spinner->GetFloatValue();
    ReleaseISpinner(spinner);
    return value;
}

void InitClipSpinner(HWND dialog, int spinnerId, int editId, float value) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
    if (spinner == nullptr) {
        return;
    }
    spinner->SetLimits(0.0f, 1.0f, 0);
    spinner->SetScale(0.01f);
    spinner->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_FLOAT);
    spinner->SetValue(value, 0);
    ReleaseISpinner(spinner);
}
