/*
 * Counts particle pixels per effect channel and puts the results into words. CountParticles builds
 * a ParticleCount, and Add sums one count into another. GlowSummary and NothingGlowedWarning read
 * a count through Total and On.
 */
#include "host/glow_report.h"

#include <algorithm>
#include <cstddef>

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes before each digit that has a multiple of three digits after it: in
        // "1234567" that is before the '2' (six after) and before the '5' (three after).
        if (k != 0 && (digits.size() - k) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[k]);
    }
    return grouped;
}

std::string Pixels(std::uint64_t count) {
    return Grouped(count) + (count == 1 ? " particle pixel" : " particle pixels");
}

} // namespace

std::uint64_t ParticleCount::Total() const {
    std::uint64_t total = 0;
    for (const auto& [channel, count] : byChannel) {
        total += count;
    }
    return total;
}

std::uint64_t ParticleCount::On(int channel) const {
    const auto found = byChannel.find(channel);
    return found == byChannel.end() ? 0 : found->second;
}

void ParticleCount::Add(const ParticleCount& other) {
    for (const auto& [channel, count] : other.byChannel) {
        byChannel[channel] += count;
    }
}

ParticleCount CountParticles(const ByteImage& life, const ByteImage& materialEffects) {
    // There is one counter for each of the 256 possible material-effects bytes, so each pixel
    // costs a single index; pixels whose life byte is 0 add nothing.
    std::uint64_t perChannel[256] = {};
    const std::size_t pixels = std::min(life.bytes.size(), materialEffects.bytes.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        perChannel[materialEffects.bytes[i]] += life.bytes[i] != 0 ? 1u : 0u;
    }
    ParticleCount count;
    for (int channel = 0; channel < 256; ++channel) {
        // Only channels that hold pixels are stored, so byChannel never holds a zero count.
        if (perChannel[channel] != 0) {
            count.byChannel[channel] = perChannel[channel];
        }
    }
    return count;
}

std::string GlowSummary(const ParticleCount& count, int effectChannel) {
    if (count.Total() == 0) {
        return "no particle pixels in the life mask: nothing glowed.";
    }
    return Grouped(count.On(effectChannel)) + " of " + Pixels(count.Total()) +
           " glowed, on effect channel " + std::to_string(effectChannel) + ".";
}

std::string NothingGlowedWarning(const ParticleCount& count, int effectChannel) {
    if (count.Total() == 0 || count.On(effectChannel) != 0) {
        return {};
    }
    std::string channels;
    std::size_t listed = 0;
    for (const auto& [channel, pixels] : count.byChannel) {
        // At most five channels are named; a sixth adds ", ..." and ends the list.
        if (listed == 5) {
            channels += ", ...";
            break;
        }
        channels +=
            (listed == 0 ? "" : ", ") + std::to_string(channel) + " (" + Grouped(pixels) + ")";
        ++listed;
    }
    const bool one = count.byChannel.size() == 1;
    // Total is not 0 here, so byChannel has at least one entry; because the map is ordered, the
    // suggestion is the lowest-numbered channel that holds particles.
    const int suggested = count.byChannel.begin()->first;
    return "warning: no particle pixel glowed: the particles sit on effect channel" +
           std::string(one ? " " : "s ") + channels + ", not on " + std::to_string(effectChannel) +
           " (set effectChannel=" + std::to_string(suggested) + " in the settings).";
}
