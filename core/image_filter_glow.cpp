#include "image_filter_glow.h"

ImageFilter_Glow::ImageFilter_Glow() : settings_(DefaultGlowSettings()) {}

ImageFilter_Glow::~ImageFilter_Glow() = default;

const char* ImageFilter_Glow::Description() {
    return "FlareVane Glow";
}

const char* ImageFilter_Glow::AuthorName() {
    return "FlareVane Glow developers";
}

const char* ImageFilter_Glow::CopyrightMessage() {
    return "Copyright (c) 2026 FlareVane Glow";
}

unsigned int ImageFilter_Glow::Version() {
    return GLOW_SETTINGS_VERSION;
}

// Capability bits the host reads: the filter works on a source bitmap and
// has a setup dialog.
unsigned long ImageFilter_Glow::Capability() {
    return 6;
}

unsigned long ImageFilter_Glow::EvaluateConfigure() {
    return GLOW_SETTINGS_SIZE;
}

int ImageFilter_Glow::LoadConfigure(void* block) {
    return LoadGlowSettings(settings_, block);
}

int ImageFilter_Glow::SaveConfigure(void* block) {
    return SaveGlowSettings(settings_, block);
}
