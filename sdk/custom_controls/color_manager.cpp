// The host's interface colours: the check highlight of custom buttons, and
// the system colours for every system colour number.

#include "sdk/custom_controls/controls_internal.h"

namespace {

class HostColorManager final : public IColorManager {
  public:
    HostColorManager() = default;
    virtual ~HostColorManager() = default;
    HostColorManager(const HostColorManager&) = delete;
    HostColorManager& operator=(const HostColorManager&) = delete;

    COLORREF GetColor(int id) override {
        if (id == COLOR_CHECK_HIGHLIGHT) {
            return RGB(255, 200, 80);
        }
        if (id >= COLOR_SCROLLBAR && id <= COLOR_MENUBAR) {
            return GetSysColor(id);
        }
        return GetSysColor(COLOR_BTNFACE);
    }
};

} // namespace

IColorManager* GetColorManager() {
    static HostColorManager manager;
    return &manager;
}
