#pragma once

#include "host/images.h"

#include <cstdint>

// A frame as the particle renderer leaves it: the rendered pixels, the life
// byte of every pixel and the material-effects channel.
struct RenderedScene {
    FrameImage frame;
    ByteImage life;
    ByteImage materialEffects;
};

// The built-in demo: a fountain of particles of every age over a night sky,
// drawn by the stand-in renderer. The same size and seed give the same scene.
RenderedScene DrawDemoScene(int width, int height, std::uint32_t seed);
