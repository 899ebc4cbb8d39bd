#include "host/tiff_codecs.h"

#include "host/host_error.h"

#include <array>

namespace imageio {

namespace {

[[noreturn]] void Damaged(const std::string& path, const std::string& compression,
                          const std::string& why) {
    throw HostError(EXIT_BAD_INPUT, "'" + path + "' has damaged " + compression + " data: " + why);
}

constexpr const char* TOO_SHORT = "fewer pixels than its size needs";

} // namespace

std::vector<std::uint8_t> UnpackBits(std::span<const std::uint8_t> packed, std::size_t size,
                                     const std::string& path) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    std::size_t at = 0;
    while (out.size() < size && at < packed.size()) {
        const auto header = static_cast<std::int8_t>(packed[at++]);
        if (header == -128) {
            continue; // no operation
        }
        if (header >= 0) {
            const std::size_t count = std::size_t(header) + 1;
            if (packed.size() - at < count) {
                Damaged(path, "PackBits", "a run of bytes cut short");
            }
            const std::size_t kept = std::min(count, size - out.size());
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                       packed.begin() + static_cast<std::ptrdiff_t>(at + kept));
            at += count;
        } else {
            if (at == packed.size()) {
                Damaged(path, "PackBits", "a repeat without its byte");
            }
            const std::size_t count = std::size_t(1 - header);
            out.insert(out.end(), std::min(count, size - out.size()), packed[at++]);
        }
    }
    if (out.size() < size) {
        Damaged(path, "PackBits", TOO_SHORT);
    }
    return out;
}

std::vector<std::uint8_t> UnpackLzw(std::span<const std::uint8_t> packed, std::size_t size,
                                    const std::string& path) {
    constexpr unsigned CLEAR = 256;
    constexpr unsigned END = 257;
    constexpr unsigned FIRST_FREE = 258;
    constexpr unsigned TABLE_SIZE = 4096; // 12-bit codes
    // Each entry is an earlier entry plus one byte; its length says how far
    // back from its end to write it.
    std::array<std::uint16_t, TABLE_SIZE> prefix{};
    std::array<std::uint8_t, TABLE_SIZE> last{};
    std::array<std::uint8_t, TABLE_SIZE> first{};
    std::array<std::uint32_t, TABLE_SIZE> length{};
    for (unsigned code = 0; code < 256; ++code) {
        last[code] = first[code] = static_cast<std::uint8_t>(code);
        length[code] = 1;
    }

    std::vector<std::uint8_t> out;
    out.reserve(size);
    unsigned next = FIRST_FREE;
    unsigned width = 9;
    unsigned previous = CLEAR; // none since the table was cleared
    std::uint32_t bits = 0;
    unsigned bitCount = 0;
    std::size_t at = 0;
    // Every pass takes at least 9 bits of input, so the loop ends with it.
    while (out.size() < size) {
        while (bitCount < width && at < packed.size()) {
            bits = bits << 8 | packed[at++];
            bitCount += 8;
        }
        if (bitCount < width) {
            break; // the data ends without its end code, as some writers leave it
        }
        const unsigned code = (bits >> (bitCount - width)) & ((1u << width) - 1);
        bitCount -= width;
        if (code == END) {
            break;
        }
        if (code == CLEAR) {
            next = FIRST_FREE;
            width = 9;
            previous = CLEAR;
            continue;
        }
        // A code may name the entry that it is about to add (the previous
        // entry plus its own first byte), but nothing beyond it.
        const bool adding = previous != CLEAR && next < TABLE_SIZE;
        if (code > next || (code == next && !adding) || (code >= FIRST_FREE && previous == CLEAR)) {
            Damaged(path, "LZW", "a code out of range");
        }
        if (adding) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            first[next] = first[previous];
            last[next] = code == next ? first[previous] : first[code];
            length[next] = length[previous] + 1;
            ++next;
            // TIFF widens the codes one entry before the table needs it.
            if (next + 1 == (1u << width) && width < 12) {
                ++width;
            }
        }
        // Written back to front; the part beyond `size` is dropped.
        const std::size_t start = out.size();
        const std::size_t kept = std::min<std::size_t>(length[code], size - start);
        out.resize(start + kept);
        unsigned entry = code;
        for (std::size_t i = length[code]; i-- > 0; entry = prefix[entry]) {
            if (i < kept) {
                out[start + i] = last[entry];
            }
        }
        previous = code;
    }
    if (out.size() < size) {
        Damaged(path, "LZW", TOO_SHORT);
    }
    return out;
}

void UndoHorizontalDifferencing(std::span<std::uint8_t> strip, std::size_t rowBytes,
                                int samplesPerPixel, int bits, bool bigEndian) {
    const auto step = static_cast<std::size_t>(samplesPerPixel) * (bits == 16 ? 2 : 1);
    if (rowBytes == 0) {
        return; // no samples to undo, and no row to step by
    }
    for (std::size_t row = 0; row + rowBytes <= strip.size(); row += rowBytes) {
        std::uint8_t* bytes = strip.data() + row;
        if (bits == 8) {
            for (std::size_t i = step; i < rowBytes; ++i) {
                bytes[i] = static_cast<std::uint8_t>(bytes[i] + bytes[i - step]);
            }
            continue;
        }
        const std::size_t high = bigEndian ? 0 : 1;
        for (std::size_t i = step; i + 1 < rowBytes; i += 2) {
            const auto value = [&](std::size_t at) {
                return static_cast<unsigned>(bytes[at + high] << 8 | bytes[at + 1 - high]);
            };
            const unsigned sum = value(i) + value(i - step);
            bytes[i + high] = static_cast<std::uint8_t>(sum >> 8);
            bytes[i + 1 - high] = static_cast<std::uint8_t>(sum);
        }
    }
}

} // namespace imageio
