#include "image_filter.h"

#include <algorithm>

ImageFilter::ImageFilter() = default;

ImageFilter::~ImageFilter() = default;

void ImageFilter::ShowAbout(HWND) {}

int ImageFilter::ShowControl(HWND) {
    return 0;
}

void ImageFilter::SetSource(Bitmap* map) {
    source_ = map;
}

void ImageFilter::SetForeground(Bitmap* map) {
    foreground_ = map;
}

void ImageFilter::SetMask(Bitmap* map) {
    mask_ = map;
}

void ImageFilter::SetFilterInfo(const FilterInfo* info) {
    if (info != nullptr) {
        info_ = *info;
    }
}

Interface* ImageFilter::Max() {
    return GetCoreInterface();
}

// The fraction is taken within 0..1 (not a number: 0), so the result always
// lies between a and b.
int ImageFilter::Lerp(int a, int b, float fraction) {
    const double t =
        fraction >= 0.0f ? (fraction <= 1.0f ? static_cast<double>(fraction) : 1.0) : 0.0;
    // a + truncate((b − a) × t), in 64 bits: the span of two ints fits there.
    const double step = static_cast<double>(static_cast<long long>(b) - a) * t;
    return static_cast<int>(a + static_cast<long long>(step));
}

// The fraction is taken within 0..65535, and the arithmetic is 64-bit, so the
// result always lies between a and b, for any ends.
int ImageFilter::Lerp(int a, int b, int fraction65535) {
    const long long fraction = std::clamp(fraction65535, 0, 65535);
    return static_cast<int>(a + (static_cast<long long>(b) - a) * fraction / 65535);
}

unsigned long ImageFilter::EvaluateConfigure() {
    return 0;
}

int ImageFilter::LoadConfigure(void*) {
    return 0;
}

int ImageFilter::SaveConfigure(void*) {
    return 0;
}

int ImageFilter::CreatePreview(HWND, Bitmap**) {
    return 0;
}

unsigned long ImageFilter::ChannelsRequired() {
    return 0;
}

HWND ImageFilter::DlgHandle() {
    return dialog_;
}

void ImageFilter::MakeDlgInteractive(HWND dialog) {
    dialog_ = dialog;
}

int ImageFilter::IsInteractive() {
    return dialog_ != HWND{} ? 1 : 0;
}

FilterNode* ImageFilter::CreateNode() {
    return node_;
}

FilterNode* ImageFilter::Node() {
    return node_;
}

void ImageFilter::FilterUpdate() {}
