#pragma once

// What a render did, in words for the user: how many particle pixels glowed
// on the chosen effect channel, out of how many there are, and where the
// others sit when none glowed.

#include "host/images.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The particle pixels of a frame (life byte not 0), by the effect channel
// that their material-effects byte puts them on.
struct ParticleCount {
    std::map<int, std::uint64_t> byChannel;

    std::uint64_t Total() const;
    std::uint64_t On(int channel) const;
    void Add(const ParticleCount& other);
};

ParticleCount CountParticles(const ByteImage& life, const ByteImage& materialEffects);

// The line after a render: "1,204 of 1,530 particle pixels glowed, on effect
// channel 0."
std::string GlowSummary(const ParticleCount& count, int effectChannel);

// A warning when particles exist but none sits on the chosen channel, naming
// the channels they do sit on; empty otherwise.
std::string NothingGlowedWarning(const ParticleCount& count, int effectChannel);
