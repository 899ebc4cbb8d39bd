// A plug-in library for tests: the glow filter, except that the third render
// of the process faults, as a broken plug-in would.

#include "core/image_filter_glow.h"
#include "plugin/lib_instance.h"
#include "sdk/class_desc.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<int> renders{0};

class CrashingGlow : public ImageFilter_Glow {
  public:
    int Render(HWND window) override {
        if (++renders == 3) {
            // A page that may not be touched: Wine run as root maps address 0.
            int* volatile forbidden = static_cast<int*>(
                VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
            *forbidden = 1;
        }
        return ImageFilter_Glow::Render(window);
    }
};

class CrashingGlowDesc : public ClassDesc {
  public:
    int IsPublic() override { return 1; }
    void* Create(int) override { return new CrashingGlow(); }
    const char* ClassName() override { return "Crashing Glow"; }
    SuperClassId SuperClassID() override { return IMAGE_FILTER_SUPER_CLASS_ID; }
    ClassId ClassID() override { return ClassId{0x0C0A5E00, 0x00000001}; }
    const char* Category() override { return "Image Filter"; }
};

CrashingGlowDesc desc;

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return LibEntry(instance, reason);
}

__declspec(dllexport) const char* LibDescription() {
    return "Crashing Glow";
}

__declspec(dllexport) int LibNumberClasses() {
    return 1;
}

__declspec(dllexport) ClassDesc* LibClassDesc(int index) {
    return index == 0 ? &desc : nullptr;
}

__declspec(dllexport) std::uint32_t LibVersion() {
    return 1;
}
}
