#pragma once

// SpinnerControl: the state behind a spinner window, which is also the
// ISpinnerControl handed out for it.

#include "sdk/custom_controls/controls_internal.h"
#include "sdk/custom_controls/spinner_value.h"

namespace hostsdk::controls {

class Spinner final : public ISpinnerControl {
  public:
    explicit Spinner(HWND window) : window_(window) {}
    virtual ~Spinner();
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

    void LinkToEdit(HWND edit, int editType) override;
    void SetLimits(int minimum, int maximum, int limitCurrent) override;
    void SetLimits(float minimum, float maximum, int limitCurrent) override;
    void SetScale(float scale) override;
    void SetValue(int value, int notify) override;
    void SetValue(float value, int notify) override;
    int GetIntValue() override { return value_.IntValue(); }
    float GetFloatValue() override { return value_.FloatValue(); }

    // The spinner window's messages.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // From the linked edit field: its text is final (Enter, focus loss).
    void CommitEditText();
    // From the linked edit field: it is going away.
    void EditDestroyed() { edit_ = nullptr; }

  private:
    enum class Arrow { None, Up, Down };

    void Apply(double value, bool notify, bool held);
    void ShowValue() noexcept;
    void Notify(bool held);
    void Press(POINT point);
    void Drag(POINT point);
    void Repeat();
    void EndPress();
    void Paint(HDC paint, const RECT& client);

    HWND window_;
    HWND edit_ = nullptr;
    bool typeFromEdit_ = false;
    SpinnerValue value_;
    bool updatingEdit_ = false;

    Arrow pressed_ = Arrow::None;
    bool dragging_ = false;
    bool changedDuringPress_ = false;
    int pressY_ = 0;
    double pressValue_ = 0.0;
};

// The linked edit field's side: a subclass that hands its text to the spinner
// on Enter and on focus loss.
void AttachEdit(HWND edit, Spinner* spinner);
void DetachEdit(HWND edit);

} // namespace hostsdk::controls
