/*
 * Gives the dialog tests their shared helpers: readers and setters for custom controls, simulated
 * mouse and keyboard input, and off-screen capture of what a control or a paint function draws.
 * DialogTest loads the plug-in's library afresh for each test and creates a visible host window.
 * RunSetup then starts a DialogDriver and opens the setup dialog over that host. TearDown checks
 * that every control interface the helpers took was released.
 */
#include "dialog_fixture.h"

#include "plugin/lib_instance.h"
#include "sdk/custom_controls.h"

#include <cstring>

bool SameSettings(const GlowSettings& a, const GlowSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each control helper gets its interface, uses it and releases it before returning, so TearDown's
// count of outstanding interfaces can reach zero.
int SpinnerInt(HWND dialog, int id) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, id));
    const int value = spinner->GetIntValue();
    ReleaseISpinner(spinner);
    return value;
}

float SpinnerFloat(HWND dialog, int id) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, id));
    const float value = spinner->GetFloatValue();
    ReleaseISpinner(spinner);
    return value;
}

void SetSpinner(HWND dialog, int id, int value) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, id));
    spinner->SetValue(value, 1);
    ReleaseISpinner(spinner);
}

void SetSpinner(HWND dialog, int id, float value) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, id));
    spinner->SetValue(value, 1);
    ReleaseISpinner(spinner);
}

int ButtonChecked(HWND dialog, int id) {
    ICustButton* button = GetICustButton(GetDlgItem(dialog, id));
    const int checked = button->IsChecked();
    ReleaseICustButton(button);
    return checked;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// The click is sent, not posted, so the popup is already open on return; the pick must then
// succeed and leave the button without a popup.
void PickFlyOff(HWND button, int entry) {
    SendMessageA(button, BM_CLICK, 0, 0);
    HWND popup = GetFlyOffPopup(button);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(SendMessageA(popup, CC_FLYOFF_PICK, static_cast<WPARAM>(entry), 0), 0);
    EXPECT_EQ(GetFlyOffPopup(button), nullptr);
}

COLORREF ShownColor(HWND dialog, int id) {
    HWND swatch = GetDlgItem(dialog, id);
    // Paints any pending update first, so the middle pixel shows the swatch's current colour
    // rather than an older one.
    UpdateWindow(swatch);
    RECT client{};
    GetClientRect(swatch, &client);
    HDC dc = GetDC(swatch);
    const COLORREF color = GetPixel(dc, client.right / 2, client.bottom / 2);
    ReleaseDC(swatch, dc);
    return color;
}

void TypeIntoEdit(HWND dialog, int editId, const char* text) {
    HWND edit = GetDlgItem(dialog, editId);
    SetFocus(edit);
    SetWindowTextA(edit, text);
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(edit, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000000u));
}

void ClickSpinnerArrow(HWND dialog, int spinnerId, int direction) {
    HWND spinner = GetDlgItem(dialog, spinnerId);
    RECT client{};
    GetClientRect(spinner, &client);
    // Row 1 lies in the upper arrow, and the row two pixels above the bottom edge lies in the
    // lower one: with a 16-pixel-high client area, a down click lands on row 14.
    const LONG row = direction > 0 ? 1 : client.bottom - 2;
    const LPARAM point = MAKELPARAM(client.right / 2, row);
    SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(spinner, WM_LBUTTONUP, 0, point);
}

void PressDown(HWND control) {
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
}

void ReleaseOutside(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    // The release point is twenty pixels past the bottom-right corner, so the button comes up
    // outside the control.
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(client.right + 20, client.bottom + 20));
}

std::vector<COLORREF> PaintedInto(int width, int height, const std::function<void(HDC)>& paint) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<COLORREF> pixels;
    // Yields an empty vector when the bitmap could not be made or either size is not positive.
    // Otherwise pixel (x, y) is at index y * width + x, for example 12 entries for 4 x 3.
    if (bitmap != nullptr && width > 0 && height > 0) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, width, height, WHITENESS);
        paint(memory);
        // Finishes queued GDI drawing before the bits are read directly from memory.
        GdiFlush();
        const auto* first = static_cast<const COLORREF*>(bits);
        pixels.assign(first,
                      first + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        SelectObject(memory, previous);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

std::vector<COLORREF> Painted(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    return PaintedInto(client.right, client.bottom, [control](HDC dc) {
        SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    });
}

void DialogTest::SetUp() {
    // Detaching first resets any library state left by an earlier test, before attaching again
    // with this module.
    LibEntry(nullptr, LIB_PROCESS_DETACH);
    LibEntry(GetModuleHandleA(nullptr), LIB_PROCESS_ATTACH);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DialogTestHost";
    RegisterClassA(&windowClass);
    host_ = CreateWindowA("DialogTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                          600, nullptr, nullptr, windowClass.hInstance, nullptr);
}

void DialogTest::TearDown() {
    DestroyWindow(host_);
    EXPECT_EQ(OutstandingControlInterfaces(), 0) << "an interface was not released";
    LibEntry(nullptr, LIB_PROCESS_DETACH);
}

int DialogTest::RunSetup(std::vector<DialogDriver::Step> steps) {
    // The driver must exist before ShowControl, whose modal loop blocks until a step or the
    // timeout closes the dialog; it is destroyed on return, which stops its timer.
    DialogDriver driver(std::move(steps));
    const int result = filter_.ShowControl(host_);
    EXPECT_TRUE(driver.Finished()) << "stuck at step " << driver.StepsDone();
    return result;
}
