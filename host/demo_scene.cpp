/*
 * Builds a seeded particle scene: a colour frame, a per-pixel life byte image and a
 * material-effects image, all width by height. Each particle takes its angle, speed, phase and
 * lifetime from a fixed sequence of random draws. The frame number only advances where the
 * particle is in its cycle, so the same seed and frame always give the same image. The canvas
 * paints a vertical sky gradient first, then discs that overwrite colour and record life.
 */
#include "host/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A fixed pseudo-random sequence.
class Random {
  public:
    // Multiplying by an odd constant is one-to-one modulo 2^32, so different seeds always start
    // from different states.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    // Uniform in [0, 1).
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The state wraps modulo 2^32. Its top 24 bits divided by 2^24 give a value in [0, 1): the
        // largest, 16777215, gives about 0.99999994.
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }
    double Between(double low, double high) { return low + (high - low) * Next(); }

  private:
    std::uint32_t state_;
};

struct Rgb {
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint16_t Channel(double value) {
    // Clamps to [0, 1] and rounds to 0..65535, so 0.5 becomes 32768.
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5);
}

class SceneCanvas {
  public:
    SceneCanvas(RenderedScene& scene, int width, int height)
        : scene_(scene), width_(width), height_(height) {}

    void Sky() {
        const Rgb top{0.01, 0.01, 0.05};
        const Rgb horizon{0.06, 0.04, 0.12};
        for (int y = 0; y < height_; ++y) {
            // The blend runs from 0 on the top row to 1 on the bottom row; max(1, ...) avoids
            // dividing by zero when the height is 1.
            const Rgb colour = Mix(top, horizon, static_cast<double>(y) / std::max(1, height_ - 1));
            for (int x = 0; x < width_; ++x) {
                Pixel(x, y) =
                    BMM_Color_64{Channel(colour.r), Channel(colour.g), Channel(colour.b), 65535};
            }
        }
    }

    // A round particle of life `life` (0 at birth, 1 at death).
    void Particle(double cx, double cy, double radius, const Rgb& colour, double life) {
        const auto lifeByte =
            static_cast<std::uint8_t>(std::clamp(std::lround(life * 255.0), 1L, 255L));
        const int x0 = static_cast<int>(std::floor(cx - radius));
        const int x1 = static_cast<int>(std::ceil(cx + radius));
        const int y0 = static_cast<int>(std::floor(cy - radius));
        const int y1 = static_cast<int>(std::ceil(cy + radius));
        // The bounding box is clipped to the image, so particles partly or wholly off-screen are
        // safe to draw.
        for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
            for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                // A pixel is painted only when its centre (x + 0.5, y + 0.5) lies inside the
                // radius; later particles overwrite earlier ones.
                if (dx * dx + dy * dy > radius * radius) {
                    continue;
                }
                Pixel(x, y) =
                    BMM_Color_64{Channel(colour.r), Channel(colour.g), Channel(colour.b), 65535};
                scene_.life.bytes[Index(x, y)] = lifeByte;
            }
        }
    }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    BMM_Color_64& Pixel(int x, int y) { return scene_.frame.pixels[Index(x, y)]; }

    RenderedScene& scene_;
    int width_;
    int height_;
};

ByteImage Bytes(int width, int height) {
    ByteImage image;
    image.width = width;
    image.height = height;
    image.bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return image;
}

} // namespace

int DemoParticleCount(int width, int height) {
    const std::int64_t pixels = std::int64_t{width} * std::int64_t{height};
    // One particle per 1400 pixels, with a minimum of 20: 1280x720 gives 921600 / 1400 = 658. The
    // 64-bit product avoids overflow on large sizes.
    return static_cast<int>(std::max<std::int64_t>(20, pixels / 1400));
}

RenderedScene DrawDemoScene(int width, int height, std::uint32_t seed, int frame) {
    RenderedScene scene;
    scene.frame.width = width;
    scene.frame.height = height;
    scene.frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    scene.life = Bytes(width, height);
    scene.materialEffects = Bytes(width, height); // every pixel on effect channel 0

    SceneCanvas canvas(scene, width, height);
    canvas.Sky();

    Random random(seed);
    // Sizes scale with the shorter side against 720 pixels, so 1280x720 gives a unit of 1.0.
    const double unit = std::min(width, height) / 720.0;
    const Rgb birth{1.0, 0.95, 0.75};
    const Rgb death{0.85, 0.18, 0.04};

    // Two fountains. Each particle lives DEMO_LIFE_FRAMES frames (give or take
    // a fifth) and is born again at its nozzle when it dies; the particles
    // start at random moments of their lives, so every frame holds young ones
    // near the nozzles and old ones falling back.
    const int particles = DemoParticleCount(width, height);
    for (int i = 0; i < particles; ++i) {
        const double emitterX = width * (i % 2 == 0 ? 0.33 : 0.67);
        const double emitterY = height * 0.92;
        // Each particle makes four draws in a fixed order, whatever the frame, so particle i keeps
        // the same parameters on every frame of a sequence.
        const double angle = random.Between(-0.45, 0.45);
        const double speed = random.Between(0.75, 1.0) * height * 1.15;
        const double phase = random.Between(0.0, 1.0);
        const double lifeFrames = DEMO_LIFE_FRAMES * random.Between(0.8, 1.2);
        const double age = phase + frame / lifeFrames;
        // Life is the fractional part of the age. With phase 0.3 and frame / lifeFrames = 0.5, the
        // age is 0.8, so life is 0.8. The 0.004 floor keeps a just-reborn particle from reading as
        // age zero.
        const double life = std::max(0.004, age - std::floor(age));
        const double t = life * 1.6;
        const double x = emitterX + std::sin(angle) * speed * t * 0.6;
        // A parabola: the particle rises at its launch speed while the t-squared term pulls it
        // back down.
        const double y = emitterY - std::cos(angle) * speed * t + 0.5 * height * 1.3 * t * t;
        const double fade = 1.0 - 0.75 * life;
        const Rgb base = Mix(birth, death, life);
        const Rgb colour{base.r * fade, base.g * fade, base.b * fade};
        // Brightness fades from full to a quarter, and the radius shrinks from 4.5 to 1.2 units
        // over the particle's life.
        canvas.Particle(x, y, unit * (4.5 - 3.3 * life), colour, life);
    }
    return scene;
}
