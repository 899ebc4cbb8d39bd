#include "ui/bitmaps/banner.h"

#include "ui/bitmaps/pixel_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bitmaps {
namespace {

constexpr int kTextScale = 3;
constexpr int kBlurRadius = 2;
constexpr int kBlurPasses = 3; // three box blurs come close to a Gaussian
constexpr double kHaloStrength = 0.7;
// The glow stays below the letters' white so their outlines remain crisp.
constexpr double kGlowCeiling = 0.88;
constexpr std::uint8_t kLetterIndex = 255;

// The banner is drawn as a brightness field in [0, 1]; palette entry i is the
// colour of brightness i / 255 on a glow ramp from night blue through ember
// red and amber to white.
struct RampStop {
    double at;
    double r;
    double g;
    double b;
};

constexpr std::array kRamp{
    RampStop{0.00, 6, 8, 26},     RampStop{0.25, 42, 24, 84},   RampStop{0.50, 150, 52, 72},
    RampStop{0.70, 236, 122, 42}, RampStop{0.85, 255, 200, 92}, RampStop{1.00, 255, 255, 246},
};

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

std::vector<Rgb> GlowRamp() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        std::size_t stop = 1;
        while (stop + 1 < kRamp.size() && kRamp[stop].at < t) {
            ++stop;
        }
        const RampStop& lo = kRamp[stop - 1];
        const RampStop& hi = kRamp[stop];
        const double f = (t - lo.at) / (hi.at - lo.at);
        palette.push_back(Rgb{Channel(lo.r + (hi.r - lo.r) * f), Channel(lo.g + (hi.g - lo.g) * f),
                              Channel(lo.b + (hi.b - lo.b) * f)});
    }
    return palette;
}

// A brightness field the size of the banner.
class Field {
  public:
    double& operator()(int x, int y) { return values_[Offset(x, y)]; }
    double operator()(int x, int y) const { return values_[Offset(x, y)]; }

  private:
    static std::size_t Offset(int x, int y) {
        return static_cast<std::size_t>(y) * kBannerWidth + static_cast<std::size_t>(x);
    }
    std::vector<double> values_ =
        std::vector<double>(static_cast<std::size_t>(kBannerWidth) * kBannerHeight, 0.0);
};

// One horizontal and one vertical box blur; edges repeat the border pixel.
Field BoxBlur(const Field& in) {
    Field across;
    Field out;
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 0; x < kBannerWidth; ++x) {
            double sum = 0.0;
            for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
                sum += in(std::clamp(x + d, 0, kBannerWidth - 1), y);
            }
            across(x, y) = sum / (2 * kBlurRadius + 1);
        }
    }
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 0; x < kBannerWidth; ++x) {
            double sum = 0.0;
            for (int d = -kBlurRadius; d <= kBlurRadius; ++d) {
                sum += across(x, std::clamp(y + d, 0, kBannerHeight - 1));
            }
            out(x, y) = sum / (2 * kBlurRadius + 1);
        }
    }
    return out;
}

// Dark at the edges, a little lighter along a soft horizontal flare streak
// through the middle, where the name sits.
double Backdrop(int x, int y) {
    const double dx = (x - (kBannerWidth - 1) / 2.0) / (kBannerWidth * 0.42);
    const double dy = (y - (kBannerHeight - 1) / 2.0) / (kBannerHeight * 0.5);
    const double vignette = 0.05 + 0.10 * std::exp(-(dx * dx + dy * dy) * 1.5);
    const double streakY = (y - (kBannerHeight - 1) / 2.0) / 2.5;
    const double streak = 0.16 * std::exp(-streakY * streakY) * std::exp(-dx * dx * 2.0);
    return vignette + streak;
}

// A small four-pointed flare: a bright core with long thin rays across and
// shorter ones up and down.
double Sparkle(int x, int y, int centreX, int centreY) {
    const double dx = std::abs(x - centreX);
    const double dy = std::abs(y - centreY);
    const double core = std::exp(-(dx * dx + dy * dy) / 3.0);
    const double across = std::exp(-dy * 1.6) * std::exp(-dx / 9.0);
    const double upDown = std::exp(-dx * 1.6) * std::exp(-dy / 4.0);
    return 0.9 * core + 0.6 * (across + upDown);
}

} // namespace

IndexedImage MakeBanner() {
    const TextMask text = RenderText("FlareVane Glow", kTextScale);
    const int left = (kBannerWidth - text.width) / 2;
    const int top = (kBannerHeight - text.height) / 2;

    Field ink;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            ink(left + x, top + y) = text.At(x, y) ? 1.0 : 0.0;
        }
    }
    Field halo = ink;
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        halo = BoxBlur(halo);
    }

    // Just off the top right of the last letter, as if the name caught a light.
    const int sparkleX = left + text.width + 6;
    const int sparkleY = top + 2;

    IndexedImage banner(kBannerWidth, kBannerHeight, 8, GlowRamp(), 0);
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 0; x < kBannerWidth; ++x) {
            const double glow = std::min(Backdrop(x, y) + kHaloStrength * halo(x, y) +
                                             Sparkle(x, y, sparkleX, sparkleY),
                                         kGlowCeiling);
            banner.Set(x, y,
                       ink(x, y) > 0.0 ? kLetterIndex
                                       : static_cast<std::uint8_t>(std::lround(255.0 * glow)));
        }
    }
    return banner;
}

} // namespace bitmaps
