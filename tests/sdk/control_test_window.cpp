/*
 * Supports the custom-control tests with a shared top-level parent window and a dialog procedure,
 * which both append every WM_COMMAND and CC_SPINNER_CHANGE to one process-wide log. It also reads
 * back what a window paints: a Canvas wraps a 32-bit DIB section selected into a memory DC.
 * PrintedClient has the window paint into that DC through WM_PRINTCLIENT, and ScreenPixels copies
 * the window off the screen; both return COLORREFs, top row first. WriteBmp turns such a vector
 * into a file. PumpMessages drains the thread's queue so that creating and destroying windows
 * finishes before checks run.
 */
#include "tests/sdk/control_test_window.h"

#include <cstdio>

namespace controls_test {

namespace {

constexpr char PARENT_CLASS[] = "CustomControlsTestParent";

// The one filter shared by the window procedure and the dialog procedure, so both record exactly
// the same messages.
bool IsRecorded(UINT message) {
    return message == WM_COMMAND || message == CC_SPINNER_CHANGE;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsRecorded(message)) {
        // Recorded messages are answered with 0 and never reach DefWindowProcA.
        Log().push_back(Received{message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterParentClass() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = PARENT_CLASS;
    RegisterClassA(&windowClass); // fails quietly when already registered
}

// A 32-bit top-down DIB section in a memory DC, freed on scope exit.
class Canvas {
  public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so word y * width + x in memory is client
        // pixel x, y.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        // CreateDIBSection stores a pointer to the pixel memory in bits_, which Pixels reads
        // directly.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // The bitmap that was selected before is kept so the destructor can put it back before
        // deleting the DIB, because GDI will not delete a bitmap that is still selected into a DC.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    std::vector<COLORREF> Pixels() const {
        // GdiFlush makes GDI's batched drawing reach the DIB memory before it is read.
        GdiFlush();
        std::vector<COLORREF> pixels;
        const auto* words = static_cast<const DWORD*>(bits_);
        for (int i = 0; i < width_ * height_; ++i) {
            const DWORD word = words[i];
            // A 32-bit BI_RGB word holds blue in its low byte, then green, then red, so the bytes
            // are reordered into a COLORREF; for example, 0x00102030 becomes RGB(0x10, 0x20,
            // 0x30).
            pixels.push_back(RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF));
        }
        return pixels;
    }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    void* bits_ = nullptr;
    HGDIOBJ previous_;
};

} // namespace

std::vector<Received>& Log() {
    // A function-local static, so the log exists on first use whatever the order of static
    // initialisation.
    static std::vector<Received> log;
    return log;
}

TestParent::TestParent(int width, int height) {
    RegisterParentClass();
    window_ =
        CreateWindowExA(0, PARENT_CLASS, "Custom controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                        40, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Pumping handles the messages queued by showing the window before any test adds children.
    PumpMessages();
}

TestParent::~TestParent() {
    DestroyWindow(window_);
    // Pumping after DestroyWindow handles what the destruction queued before the program moves on.
    PumpMessages();
}

HWND TestParent::Add(const char* className, const char* text, DWORD style, int x, int y, int width,
                     int height, int id) const {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void TestParent::RemoveChildren() const {
    // GW_CHILD always returns the current first child, so the loop ends once DestroyWindow has
    // removed the last one.
    while (const HWND child = GetWindow(window_, GW_CHILD)) {
        DestroyWindow(child);
    }
}

TestParent& SharedParent() {
    static TestParent parent;
    return parent;
}

INT_PTR CALLBACK RecordingDialogProc(HWND /*dialog*/, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning TRUE lets the dialog manager give focus to the first tab-stop control.
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (IsRecorded(message)) {
        Log().push_back(Received{message, wParam, lParam});
        return TRUE;
    }
    // FALSE leaves every other message to the dialog manager's default handling.
    return FALSE;
}

void PumpMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::vector<COLORREF> PrintedClient(HWND window, int& width, int& height) {
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle always starts at 0, 0, so its right and bottom are the width and
    // height.
    width = static_cast<int>(client.right);
    height = static_cast<int>(client.bottom);
    const Canvas canvas(width, height);
    // PRF_ERASEBKGND has the window erase its background into the canvas first, so pixels the
    // control does not paint show its background.
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()),
                 PRF_CLIENT | PRF_ERASEBKGND);
    return canvas.Pixels();
}

COLORREF PrintedPixel(HWND window, int x, int y) {
    int width = 0;
    int height = 0;
    const std::vector<COLORREF> pixels = PrintedClient(window, width, height);
    // A point outside the client area gives CLR_INVALID, the same value GetPixel returns for such
    // a point, instead of indexing past the vector.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return CLR_INVALID;
    }
    return pixels[static_cast<std::size_t>(y * width + x)];
}

std::vector<COLORREF> ScreenPixels(HWND window, int& width, int& height) {
    RECT box{};
    GetWindowRect(window, &box);
    // The window rectangle is in screen coordinates and includes the frame, so the blit copies
    // from box.left, box.top of the whole-screen DC.
    width = static_cast<int>(box.right - box.left);
    height = static_cast<int>(box.bottom - box.top);
    const Canvas canvas(width, height);
    const HDC screen = GetDC(nullptr);
    BitBlt(canvas.Dc(), 0, 0, width, height, screen, static_cast<int>(box.left),
           static_cast<int>(box.top), SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.Pixels();
}

bool WriteBmp(const std::string& path, const std::vector<COLORREF>& pixels, int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and is rounded up
    // to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height makes the file bottom-up, so the loop below writes the vector's last row
    // first.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
    // Padding bytes stay 0 from the row's construction, since only the first width * 3 bytes are
    // overwritten.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF pixel = pixels[static_cast<std::size_t>(y * width + x)];
            // 24-bit BMP pixels are stored blue, green, red.
            row[static_cast<std::size_t>(x * 3)] = GetBValue(pixel);
            row[static_cast<std::size_t>(x * 3 + 1)] = GetGValue(pixel);
            row[static_cast<std::size_t>(x * 3 + 2)] = GetRValue(pixel);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    // fclose also flushes the buffered rows, and its result decides what is returned.
    return std::fclose(out) == 0;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    // GetClassNameA cuts longer names to fit the 64-byte buffer and always ends them with a NUL.
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

LPARAM MousePosition(int x, int y) {
    // The packing mouse messages use: y in the high word, x in the low word. The masks keep
    // negative coordinates as 16-bit two's complement, so -16 becomes 0xFFF0.
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFFu) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFFu));
}

} // namespace controls_test
