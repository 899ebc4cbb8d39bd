#pragma once

// CustButton: the state behind a custom button window, which is also the
// ICustButton handed out for it.

#include "sdk/custom_controls/controls_internal.h"

#include <vector>

namespace hostsdk::controls {

class CustButton final : public ICustButton {
  public:
    explicit CustButton(HWND window);
    virtual ~CustButton() = default;
    CustButton(const CustButton&) = delete;
    CustButton& operator=(const CustButton&) = delete;

    void SetType(int type) override;
    void SetImages(HIMAGELIST images, int normal, int pressed, int disabled, int disabledPressed,
                   int width, int height) override;
    void SetFlyOff(int count, const FlyOffEntry* entries, int timeout, int initial, int direction,
                   int columns) override;
    int GetCurrentFlyOff() override { return current_; }
    void SetHighlightColor(COLORREF color) override;
    void SetCheck(int checked) override;
    int IsChecked() override { return checked_ ? 1 : 0; }
    void Enable(int enable) override;
    void Disable() override { Enable(0); }
    HIMAGELIST GetImages() override { return images_; }

    // The button window's messages.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // The open fly-off popup, or null.
    HWND FlyOffPopup() const { return popup_; }
    // From the popup: it has closed (with or without a pick).
    void FlyOffClosed(HWND popup);
    // From the popup, after it closed: the user picked entry `index`.
    void FlyOffPicked(int index);

  private:
    // Image indices of one face for each state.
    struct Faces {
        int normal = -1;
        int pressed = -1;
        int disabled = -1;
        int disabledPressed = -1;
    };

    bool LooksDown() const;
    void Activate();
    void Click();
    void OpenFlyOff();
    void CloseFlyOff();
    void CancelPress();
    void Paint(HDC paint, const RECT& client) const;
    void PaintFace(HDC dc, const RECT& box, bool down, bool enabled) const;
    void PaintText(HDC dc, RECT box, bool enabled) const;

    HWND window_;
    int type_ = CUSTBUTTON_PUSH;
    bool checked_ = false;
    COLORREF highlight_;
    HFONT font_ = nullptr;

    HIMAGELIST images_ = nullptr;
    Faces faces_;
    int imageWidth_ = 0;
    int imageHeight_ = 0;

    std::vector<FlyOffEntry> flyOff_;
    int current_ = 0;
    int timeout_ = 0;
    int direction_ = 0;
    int columns_ = 1;
    HWND popup_ = nullptr;

    bool mouseDown_ = false;
    bool mouseInside_ = false;
    bool spaceDown_ = false;
};

// The button of `window`, when it is a custom button (else null).
CustButton* CustButtonOf(HWND window);

} // namespace hostsdk::controls
