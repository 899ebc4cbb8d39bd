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

// How many frames a demo particle lives, on average.
constexpr int DEMO_LIFE_FRAMES = 40;
// The frame that a single demo render shows.
constexpr int DEMO_STILL_FRAME = 1;

// Particles of a demo of this size: one per 1400 pixels, at least 20. Worked
// out in 64 bits: the largest sizes have more pixels than an int holds.
int DemoParticleCount(int width, int height);

// The built-in demo: fountains of particles of every age over a night sky,
// drawn by the stand-in renderer, as frame `frame` of a shot in which the
// particles are born, rise, age and fall. The same size, seed and frame give
// the same scene.
RenderedScene DrawDemoScene(int width, int height, std::uint32_t seed, int frame);
