#pragma once

#include "core/glow_settings.h"
#include "core/render_options.h"
#include "core/render_target.h"
#include "sdk/host_window.h"
#include "sdk/image_filter.h"

#include <cstdint>

// The glow filter: its settings block, its glow splat and its render pass.
class ImageFilter_Glow : public ImageFilter {
  public:
    ImageFilter_Glow();
    ~ImageFilter_Glow() override;

    const char* Description() override;
    const char* AuthorName() override;
    const char* CopyrightMessage() override;
    unsigned int Version() override;
    unsigned long Capability() override;
    void ShowAbout(HWND parent) override;
    int ShowControl(HWND parent) override;
    int Render(HWND window) override;
    unsigned long EvaluateConfigure() override;
    int LoadConfigure(void* block) override;
    int SaveConfigure(void* block) override;
    unsigned long ChannelsRequired() override;

    // Adds the glow of particle pixel (x, y) with life L to the frame.
    // `source` is the particle pixel's colour as its row was read.
    void SplatGlow(int x, int y, const BMM_Color_64& source, float life);

    // The setup dialog's work: 1 for the messages it handles (initialization,
    // commands, close, destroy), 0 for all others, which it leaves alone.
    int HandleSetupMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Copies the three curves into the dialogs' working table; returns 1.
    int LoadEditCurves();
    // Copies entry `index` of the working table into the same curve.
    void StoreEditCurve(int index);
    // Runs the curve editor on entry EditCurveIndex; returns when it closes.
    void ShowCurveEditor(HWND parent);

    // How Render draws; the fast path unless a test or a benchmark asks for
    // the per-pixel reference.
    void SetRenderOptions(const glow::RenderOptions& options) { renderOptions_ = options; }
    const glow::RenderOptions& GetRenderOptions() const { return renderOptions_; }

    GlowSettings& Settings() { return settings_; }
    const GlowSettings& Settings() const { return settings_; }

  private:
    void RenderPerPixel(const glow::RenderTarget& target);
    void ScanRow(int y, int width, const BMM_Color_64* row, const unsigned char* lifeRow,
                 const std::uint8_t* channelRow);

    GlowSettings settings_;
    glow::RenderOptions renderOptions_;
};
