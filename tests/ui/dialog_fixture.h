#pragma once

// What the dialog tests share: the dialogs' captions, a fixture that opens the
// setup dialog over a host window, and small helpers that read and change
// controls through their interfaces (released at once) or as a user would.

#include "core/image_filter_glow.h"
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline const std::string SETUP = "FlareVane Glow";
inline const std::string EDITOR = "Interpolation Curve";
inline const std::string ABOUT = "About Glow Image Filter";

bool SameSettings(const GlowSettings& a, const GlowSettings& b);

int SpinnerInt(HWND dialog, int id);
float SpinnerFloat(HWND dialog, int id);
void SetSpinner(HWND dialog, int id, int value);
void SetSpinner(HWND dialog, int id, float value);
int ButtonChecked(HWND dialog, int id);
bool Enabled(HWND dialog, int id);

// Opens a button's fly-off and picks an entry in it, as a click on it would.
void PickFlyOff(HWND button, int entry);

// The colour a swatch shows, from its painted middle.
COLORREF ShownColor(HWND dialog, int id);

// A user's hands on a spinner: text typed into its edit field and confirmed
// with Enter, or one click on its up (+1) or down (−1) arrow.
void TypeIntoEdit(HWND dialog, int editId, const char* text);
void ClickSpinnerArrow(HWND dialog, int spinnerId, int direction);

// Mouse button down on a control, and up again outside it (no click).
void PressDown(HWND control);
void ReleaseOutside(HWND control);

// What `paint` draws into a white 32-bit canvas of `width` x `height`, pixel
// by pixel (0x00RRGGBB, rows from the top).
std::vector<COLORREF> PaintedInto(int width, int height, const std::function<void(HDC)>& paint);

// The control's client area as it paints itself, pixel by pixel.
std::vector<COLORREF> Painted(HWND control);

class DialogTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the setup dialog and runs `steps` inside it; returns its result.
    int RunSetup(std::vector<DialogDriver::Step> steps);

    HWND host_ = nullptr;
    ImageFilter_Glow filter_;
};
