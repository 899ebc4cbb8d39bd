// Opens each dialog of the plug-in as a user would see it and saves a
// picture of it, title bar included, as a PNG file in the folder given as
// the argument. Run it inside a Wine virtual desktop, which draws title bars.

#include "core/image_filter_glow.h"
#include "dialog_driver.h"
#include "host/image_io.h"
#include "plugin/lib_instance.h"
#include "ui/resource_ids.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Copies the dialog's window, as it stands on the screen, into a PNG file.
bool SaveScreenshot(HWND window, const std::string& path) {
    RECT frame{};
    GetWindowRect(window, &frame);
    // The window rectangle is in screen coordinates, so the frame and title bar are part of the
    // copy.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies straight from the screen, so whatever covers the dialog there is captured too.
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();

    FrameImage image;
    image.width = width;
    image.height = height;
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    // The DIB holds bytes in blue, green, red, reserved order. Each 8-bit channel is widened by
    // 257, so 0xFF becomes 65535 and 0x80 becomes 32896, and alpha is set to fully opaque.
    for (int i = 0; i < width * height; ++i) {
        const auto wide = [](std::uint8_t value) {
            return static_cast<std::uint16_t>(value * 257);
        };
        image.pixels.push_back(
            BMM_Color_64{wide(bgra[4 * i + 2]), wide(bgra[4 * i + 1]), wide(bgra[4 * i]), 65535});
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A write failure is reported and turns into a false result instead of ending the program.
    try {
        WriteFrameImage(path, image);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dialog_screenshots: %s\n", error.what());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Waits a few ticks so that the dialog has painted, then saves it.
std::vector<DialogDriver::Step> Shoot(const std::string& caption, const std::string& path,
                                      bool& saved) {
    // The counter sits behind a shared pointer, so there is one count however often the step is
    // copied into other vectors. Twenty ticks come to about 300 ms at the driver's tick.
    auto ticks = std::make_shared<int>(0);
    return {
        [caption, ticks]() { return FindDialog(caption) != nullptr && ++*ticks > 20; },
        OnDialog(caption, [path, &saved](HWND dialog) { saved = SaveScreenshot(dialog, path); }),
    };
}

void Append(std::vector<DialogDriver::Step>& steps, std::vector<DialogDriver::Step> more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    LibEntry(GetModuleHandleA(nullptr), LIB_PROCESS_ATTACH);
    ImageFilter_Glow filter;
    // The colours are set before the dialog opens, so the swatches in the picture show them.
    filter.Settings().birthColor = BMM_Color_64{0xFFFF, 0xE000, 0x9000, 0xFFFF};
    filter.Settings().deathColor = BMM_Color_64{0xC000, 0x2000, 0x0800, 0};
    bool setupSaved = false;
    bool editorSaved = false;
    bool aboutSaved = false;

    // This step is sent, so the option is changed before the setup dialog is photographed.
    std::vector<DialogDriver::Step> setup = {
        OnDialog("FlareVane Glow",
                 [](HWND d) { SendMessageA(GetDlgItem(d, IDC_COLOR_USER), BM_CLICK, 0, 0); }),
    };
    Append(setup, Shoot("FlareVane Glow", folder + "/setup-dialog.png", setupSaved));
    // Opening the curve editor is posted. Sent from inside the tick, its modal loop would run
    // while running_ blocks every later step.
    setup.push_back(OnDialog("FlareVane Glow", [](HWND d) { PostClick(d, IDC_SIZE_CURVE); }));
    Append(setup, Shoot("Interpolation Curve", folder + "/curve-editor.png", editorSaved));
    setup.push_back(OnDialog("Interpolation Curve", [](HWND e) { PostClick(e, IDOK); }));
    setup.push_back(UntilClosed("Interpolation Curve"));
    setup.push_back(OnDialog("FlareVane Glow", [](HWND d) { PostClick(d, IDCANCEL); }));
    {
        // Each driver lives in its own block, so its timer is gone before the next dialog opens.
        DialogDriver driver(std::move(setup));
        filter.ShowControl(nullptr);
    }
    {
        std::vector<DialogDriver::Step> about =
            Shoot("About Glow Image Filter", folder + "/about-box.png", aboutSaved);
        about.push_back(OnDialog("About Glow Image Filter", [](HWND a) { PostClick(a, IDOK); }));
        DialogDriver driver(std::move(about));
        filter.ShowAbout(nullptr);
    }
    LibEntry(nullptr, LIB_PROCESS_DETACH);
    // The exit code is 2 for bad usage, 1 when any picture was not saved, and 0 when all three
    // were.
    return setupSaved && editorSaved && aboutSaved ? 0 : 1;
}
