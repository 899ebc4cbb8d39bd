#pragma once

#include "core/glow_settings.h"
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
    int Render(HWND window) override;
    unsigned long EvaluateConfigure() override;
    int LoadConfigure(void* block) override;
    int SaveConfigure(void* block) override;
    unsigned long ChannelsRequired() override;

    // Adds the glow of particle pixel (x, y) with life L to the frame.
    // `source` is the particle pixel's colour as its row was read.
    void SplatGlow(int x, int y, const BMM_Color_64& source, float life);

    GlowSettings& Settings() { return settings_; }
    const GlowSettings& Settings() const { return settings_; }

  private:
    void ScanRow(int y, int width, const BMM_Color_64* row, const unsigned char* lifeRow,
                 const std::uint8_t* channelRow);

    GlowSettings settings_;
};
