/*
 * Runs the glow filter's setup dialog and copies its controls to and from the filter's settings.
 * ShowControl opens the modal dialog with the filter as its parameter. The procedure records that
 * filter in SetupDialogFilter at WM_INITDIALOG and forwards every message to HandleSetupMessage.
 * Initialization loads the edit curves, fills each custom control from the settings and keeps its
 * interface in Slots. OK or closing the window writes the controls back, Cancel ends without
 * reading them, and destruction releases every interface and the image list so Slots is empty for
 * the next dialog.
 */
#include "ui/setup_dialog.h"

#include "core/image_filter_glow.h"
#include "plugin/lib_instance.h"
#include "plugin/load_res_string.h"
#include "sdk/custom_controls.h"
#include "ui/color_conversion.h"
#include "ui/edit_curves.h"
#include "ui/resource_ids.h"

ImageFilter_Glow* SetupDialogFilter = nullptr;

namespace {

// The control interfaces the open setup dialog holds, filled at
// initialization and emptied when it is destroyed.
struct SetupControlSlots {
    ISpinnerControl* effectChannel = nullptr;
    ISpinnerControl* birthSize = nullptr;
    ISpinnerControl* deathSize = nullptr;
    ISpinnerControl* birthStrength = nullptr;
    ISpinnerControl* deathStrength = nullptr;
    IColorSwatch* birthColor = nullptr;
    IColorSwatch* deathColor = nullptr;
    ICustButton* updateZBuffer = nullptr;
    ICustButton* idToGBuffer = nullptr;
    ICustButton* idToMtlBuffer = nullptr;
    ICustButton* sizeCurve = nullptr;
    ICustButton* colorCurve = nullptr;
    ICustButton* strengthCurve = nullptr;
    // One image list serves all three curve buttons; it is created in InitSetupDialog and
    // destroyed only in DestroySetupDialog.
    HIMAGELIST curveImages = nullptr;
};

// Module-wide, so it supports only one open setup dialog at a time; InitSetupDialog fills it and
// DestroySetupDialog empties it.
SetupControlSlots Slots;

// Cell size of the curve-button images; LoadImageList and InitCurveButton both use it, so the list
// and the buttons agree.
constexpr int CURVE_IMAGE_WIDTH = 48;
constexpr int CURVE_IMAGE_HEIGHT = 13;

// Makes a check-style button whose checked state is the stored flag. If the host supplies no
// interface, the slot stays null and Read later leaves that setting unchanged.
void InitOptionButton(HWND dialog, int id, ICustButton*& slot, std::int32_t flag) {
    slot = GetICustButton(GetDlgItem(dialog, id));
    if (slot == nullptr) {
        return;
    }
    slot->SetType(CUSTBUTTON_CHECK);
    slot->SetHighlightColor(GetColorManager()->GetColor(COLOR_CHECK_HIGHLIGHT));
    slot->SetCheck(flag);
}

// Needs Slots.curveImages to be loaded already, which is why InitSetupDialog builds the image list
// before the three calls.
void InitCurveButton(HWND dialog, int id, ICustButton*& slot) {
    slot = GetICustButton(GetDlgItem(dialog, id));
    if (slot != nullptr) {
        slot->SetImages(Slots.curveImages, 0, 1, 2, 2, CURVE_IMAGE_WIDTH, CURVE_IMAGE_HEIGHT);
    }
}

// ImageList_Add copies the bitmaps into the list, so both loaded bitmaps can be deleted right
// afterwards.
HIMAGELIST LoadImageList(int width, int height, int imageId, int maskId) {
    HIMAGELIST images = ImageList_Create(width, height, ILC_MASK, 3, 0);
    HBITMAP image = LoadBitmapA(LibInstance, MAKEINTRESOURCEA(imageId));
    HBITMAP mask = LoadBitmapA(LibInstance, MAKEINTRESOURCEA(maskId));
    ImageList_Add(images, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
    return images;
}

// Used for whole-number settings within the given limits, for example the effect channel from 1 to
// 250 and the sizes from 0 to 100.
void InitIntSpinner(HWND dialog, int spinId, int editId, ISpinnerControl*& slot, int minimum,
                    int maximum, std::int32_t value) {
    slot = GetISpinner(GetDlgItem(dialog, spinId));
    if (slot == nullptr) {
        return;
    }
    slot->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_INT);
    slot->SetLimits(minimum, maximum, 0);
    slot->SetValue(value, 0);
}

// Every strength spinner is limited to 0 through 10 and moves 0.05 per step, so one click up from
// 1.0 gives 1.05.
void InitFloatSpinner(HWND dialog, int spinId, int editId, ISpinnerControl*& slot, float value) {
    slot = GetISpinner(GetDlgItem(dialog, spinId));
    if (slot == nullptr) {
        return;
    }
    slot->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_FLOAT);
    slot->SetLimits(0.0f, 10.0f, 0);
    slot->SetScale(0.05f);
    slot->SetValue(value, 0);
}

// The order matters: the edit curves are loaded before any curve button can open the editor, and
// the image list exists before the curve buttons take their images. Returning 1 from WM_INITDIALOG
// lets the system set the default focus.
int InitSetupDialog(HWND dialog, ImageFilter_Glow& filter) {
    GlowSettings& settings = filter.Settings();
    CenterWindow(dialog, GetParent(dialog));
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); // the standard arrow

    filter.LoadEditCurves();
    // Checks the button whose id equals colorSource; this works because the radio ids are the
    // stored values.
    CheckRadioButton(dialog, IDC_COLOR_MATERIAL, IDC_COLOR_USER, settings.colorSource);

    InitOptionButton(dialog, IDC_UPDATE_ZBUFFER, Slots.updateZBuffer, settings.updateZBuffer);
    InitOptionButton(dialog, IDC_ID_TO_GBUFFER, Slots.idToGBuffer, settings.idToGBuffer);
    InitOptionButton(dialog, IDC_ID_TO_MTLBUFFER, Slots.idToMtlBuffer, settings.idToMtlBuffer);

    // Each swatch takes its title as it is created: the second load reuses
    // the buffer of the first.
    Slots.birthColor =
        GetIColorSwatch(GetDlgItem(dialog, IDC_BIRTH_COLOR), SwatchColorOf(settings.birthColor),
                        LoadResString(IDS_BIRTH_COLOR_TITLE));
    Slots.deathColor =
        GetIColorSwatch(GetDlgItem(dialog, IDC_DEATH_COLOR), SwatchColorOf(settings.deathColor),
                        LoadResString(IDS_DEATH_COLOR_TITLE));

    Slots.curveImages = LoadImageList(CURVE_IMAGE_WIDTH, CURVE_IMAGE_HEIGHT, IDB_CURVE_BUTTON,
                                      IDB_CURVE_BUTTON_MASK);
    InitCurveButton(dialog, IDC_SIZE_CURVE, Slots.sizeCurve);
    InitCurveButton(dialog, IDC_STRENGTH_CURVE, Slots.strengthCurve);
    InitCurveButton(dialog, IDC_COLOR_CURVE, Slots.colorCurve);

    InitIntSpinner(dialog, IDC_EFFECT_CHANNEL_SPIN, IDC_EFFECT_CHANNEL_EDIT, Slots.effectChannel, 1,
                   250, settings.effectChannel);
    InitIntSpinner(dialog, IDC_BIRTH_SIZE_SPIN, IDC_BIRTH_SIZE_EDIT, Slots.birthSize, 0, 100,
                   settings.birthSize);
    InitIntSpinner(dialog, IDC_DEATH_SIZE_SPIN, IDC_DEATH_SIZE_EDIT, Slots.deathSize, 0, 100,
                   settings.deathSize);
    InitFloatSpinner(dialog, IDC_BIRTH_STRENGTH_SPIN, IDC_BIRTH_STRENGTH_EDIT, Slots.birthStrength,
                     settings.birthStrength);
    InitFloatSpinner(dialog, IDC_DEATH_STRENGTH_SPIN, IDC_DEATH_STRENGTH_EDIT, Slots.deathStrength,
                     settings.deathStrength);

    // Brings the user-colour controls into line with the radio button just checked.
    UpdateColorControls(dialog);
    return 1;
}

// A control whose interface the host could not supply leaves its field as it was.
void Read(ISpinnerControl* spinner, std::int32_t& field) {
    if (spinner != nullptr) {
        field = spinner->GetIntValue();
    }
}
void Read(ISpinnerControl* spinner, float& field) {
    if (spinner != nullptr) {
        field = spinner->GetFloatValue();
    }
}
void Read(ICustButton* button, std::int32_t& field) {
    if (button != nullptr) {
        // Any nonzero check state is stored as 1, so each flag setting holds only 0 or 1.
        field = button->IsChecked() != 0 ? 1 : 0;
    }
}
void Read(IColorSwatch* swatch, BMM_Color_64& field) {
    if (swatch != nullptr) {
        TakeSwatchColor(swatch->GetColor(), field);
    }
}

// Copies every control into the settings and ends the dialog as accepted. The colour source
// becomes material only when its radio button is checked; any other state counts as user.
void AcceptSetup(HWND dialog, GlowSettings& settings) {
    Read(Slots.effectChannel, settings.effectChannel);
    Read(Slots.birthSize, settings.birthSize);
    Read(Slots.deathSize, settings.deathSize);
    Read(Slots.birthStrength, settings.birthStrength);
    Read(Slots.deathStrength, settings.deathStrength);
    Read(Slots.updateZBuffer, settings.updateZBuffer);
    Read(Slots.idToGBuffer, settings.idToGBuffer);
    Read(Slots.idToMtlBuffer, settings.idToMtlBuffer);
    settings.colorSource = IsDlgButtonChecked(dialog, IDC_COLOR_MATERIAL) != 0
                               ? COLOR_SOURCE_MATERIAL
                               : COLOR_SOURCE_USER;
    Read(Slots.birthColor, settings.birthColor);
    Read(Slots.deathColor, settings.deathColor);
    // DialogBoxParamA then returns 1, which ShowControl passes on to the host as accepted.
    EndDialog(dialog, 1);
}

// EditCurveIndex must be set before the editor opens, because it tells the editor which curve
// entry to edit and graph.
void OpenCurveEditor(HWND dialog, ImageFilter_Glow& filter, int curve) {
    EditCurveIndex = curve;
    filter.ShowCurveEditor(dialog);
}

// The control id is the low word of wParam. The dialog reports every command as handled, including
// ids it ignores.
int OnSetupCommand(HWND dialog, ImageFilter_Glow& filter, int id) {
    switch (id) {
    case IDOK:
        AcceptSetup(dialog, filter.Settings());
        break;
    case IDCANCEL:
        // Ends with 0 without calling AcceptSetup, so the control values are not copied into the
        // settings.
        EndDialog(dialog, 0);
        break;
    case IDC_COLOR_MATERIAL:
    case IDC_COLOR_USER:
        UpdateColorControls(dialog);
        break;
    case IDC_SIZE_CURVE:
        OpenCurveEditor(dialog, filter, CURVE_SIZE);
        break;
    case IDC_COLOR_CURVE:
        OpenCurveEditor(dialog, filter, CURVE_COLOR);
        break;
    case IDC_STRENGTH_CURVE:
        OpenCurveEditor(dialog, filter, CURVE_STRENGTH);
        break;
    default:
        break;
    }
    return 1;
}

// Clears the slot after releasing it, so a second call on the same slot does nothing.
template <typename Interface> void ReleaseSlot(Interface*& slot, void (*release)(Interface*)) {
    if (slot != nullptr) {
        release(slot);
        slot = nullptr;
    }
}

int DestroySetupDialog() {
    ReleaseSlot(Slots.effectChannel, ReleaseISpinner);
    ReleaseSlot(Slots.birthSize, ReleaseISpinner);
    ReleaseSlot(Slots.deathSize, ReleaseISpinner);
    ReleaseSlot(Slots.birthStrength, ReleaseISpinner);
    ReleaseSlot(Slots.deathStrength, ReleaseISpinner);
    ReleaseSlot(Slots.birthColor, ReleaseIColorSwatch);
    ReleaseSlot(Slots.deathColor, ReleaseIColorSwatch);
    ReleaseSlot(Slots.updateZBuffer, ReleaseICustButton);
    ReleaseSlot(Slots.idToGBuffer, ReleaseICustButton);
    ReleaseSlot(Slots.idToMtlBuffer, ReleaseICustButton);
    ReleaseSlot(Slots.sizeCurve, ReleaseICustButton);
    ReleaseSlot(Slots.colorCurve, ReleaseICustButton);
    ReleaseSlot(Slots.strengthCurve, ReleaseICustButton);
    // Destroying the list also makes it safe for the next dialog to create a new one without
    // leaking the old one.
    if (Slots.curveImages != nullptr) {
        ImageList_Destroy(Slots.curveImages);
        Slots.curveImages = nullptr;
    }
    return 1;
}

} // namespace

// Custom controls are initialized before the dialog is created, and the filter travels in lParam
// so the procedure can pick it up at WM_INITDIALOG.
int ImageFilter_Glow::ShowControl(HWND parent) {
    InitCustomControls(LibInstance);
    const INT_PTR result = DialogBoxParamA(LibInstance, MAKEINTRESOURCEA(IDD_SETUP), parent,
                                           SetupDialogProc, reinterpret_cast<LPARAM>(this));
    // −1 says the dialog could not be created; the host takes any result but 0
    // as accepted.
    return result == -1 ? 0 : static_cast<int>(result);
}

// Messages that arrive before WM_INITDIALOG or after WM_DESTROY find no filter and return 0, which
// leaves them to the default dialog handling.
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetupDialogFilter = reinterpret_cast<ImageFilter_Glow*>(lParam);
    }
    ImageFilter_Glow* filter = SetupDialogFilter;
    if (filter == nullptr) {
        return 0;
    }
    const int handled = filter->HandleSetupMessage(dialog, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The filter may go away once its dialog has; nothing may reach it later.
        SetupDialogFilter = nullptr;
    }
    return handled;
}

int ImageFilter_Glow::HandleSetupMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return InitSetupDialog(dialog, *this);
    case WM_COMMAND:
        return OnSetupCommand(dialog, *this, LOWORD(wParam));
    // Closing the window saves the controls as OK does, rather than discarding them as Cancel
    // does.
    case WM_CLOSE:
        AcceptSetup(dialog, settings_);
        return 1;
    case WM_DESTROY:
        return DestroySetupDialog();
    default:
        return 0;
    }
}

// Takes its own interface to the colour-curve button and releases it again, so it does not depend
// on Slots.colorCurve. It can therefore run from InitSetupDialog and from later radio clicks.
void UpdateColorControls(HWND dialog) {
    const BOOL enable = IsDlgButtonChecked(dialog, IDC_COLOR_USER) != 0 ? TRUE : FALSE;
    EnableWindow(GetDlgItem(dialog, IDC_BIRTH_COLOR), enable);
    EnableWindow(GetDlgItem(dialog, IDC_DEATH_COLOR), enable);
    EnableWindow(GetDlgItem(dialog, IDC_COLOR_LABEL), enable);
    ICustButton* colorCurve = GetICustButton(GetDlgItem(dialog, IDC_COLOR_CURVE));
    if (colorCurve != nullptr) {
        if (enable) {
            colorCurve->Enable(1);
        } else {
            colorCurve->Disable();
        }
        ReleaseICustButton(colorCurve);
    }
}
