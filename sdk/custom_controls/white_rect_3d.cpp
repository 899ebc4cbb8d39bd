// WhiteRect3D: a one-pixel 3-D frame on the outermost pixels of a box: shadow
// top and left with white bottom and right when sunken, the reverse when
// raised.

#include "sdk/custom_controls/controls_internal.h"
#include "sdk/custom_controls/gdi_helpers.h"

void WhiteRect3D(HDC dc, const Box2& box, int in) {
    if (dc == nullptr || box.right <= box.left || box.bottom <= box.top) {
        return;
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF topLeft = in != 0 ? shadow : white;
    const COLORREF bottomRight = in != 0 ? white : shadow;
    using hostsdk::controls::FillSolid;
    // Bottom and right first, so that the corners they share with the top and
    // left edges (top right, bottom left) take the top and left colour.
    FillSolid(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, bottomRight);
    FillSolid(dc, RECT{box.right - 1, box.top, box.right, box.bottom}, bottomRight);
    FillSolid(dc, RECT{box.left, box.top, box.right - 1, box.top + 1}, topLeft);
    FillSolid(dc, RECT{box.left, box.top, box.left + 1, box.bottom - 1}, topLeft);
}
