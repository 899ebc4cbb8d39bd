/*
 * Tests the glow filter's fixed-size settings block: each default at its byte offset,
 * little-endian storage, the version tag and block size, byte-exact round trips, and refusal of
 * foreign or null blocks. Save, ReadAt and WriteAt copy typed values in and out of a byte array
 * with memcpy, so offsets need no alignment. Loads copy every byte without range checks, while
 * refused loads leave the current settings untouched.
 */
#include "core/image_filter_glow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Block = std::array<std::uint8_t, GLOW_SETTINGS_SIZE>;

Block Save(ImageFilter_Glow& filter) {
    Block block{};
    // SaveConfigure returns 1 on success, so every saved block in these tests is also checked for
    // success.
    EXPECT_EQ(filter.SaveConfigure(block.data()), 1);
    return block;
}

template <typename T> T ReadAt(const Block& block, std::size_t offset) {
    T value{};
    // The value is read in the host's byte order.
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

template <typename T> void WriteAt(Block& block, std::size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

TEST(GlowSettings, NewFilterStoresTheDefaultsAtTheirOffsets) {
    ImageFilter_Glow filter;
    const Block block = Save(filter);

    EXPECT_EQ(ReadAt<std::int32_t>(block, 0), 1001);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 4), 0);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 8), 5);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 12), 5);
    EXPECT_EQ(ReadAt<float>(block, 16), 1.0f);
    EXPECT_EQ(ReadAt<float>(block, 20), 0.0f);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 24), 0);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 28), 0);
    EXPECT_EQ(ReadAt<std::int32_t>(block, 32), 1);
    // Each colour is four 16-bit channels: the birth colour (all 0xFFFF) starts at 36 and the
    // death colour (all zero) at 44.
    for (std::size_t channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(ReadAt<std::uint16_t>(block, 36 + 2 * channel), 0xFFFF) << channel;
        EXPECT_EQ(ReadAt<std::uint16_t>(block, 44 + 2 * channel), 0) << channel;
    }
    EXPECT_EQ(ReadAt<std::int32_t>(block, 52), 1003);
    // The size, colour and strength curves are 12 bytes each: low as a float, type as an int32,
    // then high as a float, the same order as GlowCurve's initialiser.
    for (std::size_t curve : {60u, 72u, 84u}) {
        EXPECT_EQ(ReadAt<float>(block, curve), 0.0f) << curve;
        EXPECT_EQ(ReadAt<std::int32_t>(block, curve + 4), 0) << curve;
        EXPECT_EQ(ReadAt<float>(block, curve + 8), 1.0f) << curve;
    }
    // Little-endian on disk: the tag's first byte is its low byte.
    EXPECT_EQ(block[0], 0xE9);
    EXPECT_EQ(block[1], 0x03);
}

TEST(GlowSettings, VersionAndSizeMatchTheBlock) {
    ImageFilter_Glow filter;
    // 96 bytes, the same size as the block the helpers use.
    EXPECT_EQ(filter.EvaluateConfigure(), 96u);
    EXPECT_EQ(static_cast<std::int32_t>(filter.Version()), ReadAt<std::int32_t>(Save(filter), 0));
}

TEST(GlowSettings, SavedDefaultsLoadBackByteForByte) {
    ImageFilter_Glow filter;
    Block block = Save(filter);
    ImageFilter_Glow other;
    ASSERT_EQ(other.LoadConfigure(block.data()), 1);
    EXPECT_EQ(Save(other), block);
}

// The block holds out-of-range sizes and strengths, an unknown colour source, bytes in the
// reserved word and an unknown curve type, yet all of them load and save back unchanged.
TEST(GlowSettings, LoadTakesEveryByteIncludingReservedAndOutOfRangeValues) {
    ImageFilter_Glow filter;
    Block block = Save(filter);
    WriteAt<std::int32_t>(block, 8, -7);            // negative birth size
    WriteAt<float>(block, 20, 1e30f);               // huge death strength
    WriteAt<std::int32_t>(block, 52, 42);           // unknown colour source
    WriteAt<std::uint32_t>(block, 56, 0xDEADBEEFu); // reserved
    WriteAt<std::int32_t>(block, 76, 9);            // colour curve type

    ASSERT_EQ(filter.LoadConfigure(block.data()), 1);
    EXPECT_EQ(Save(filter), block);
    EXPECT_EQ(filter.Settings().birthSize, -7);
    EXPECT_EQ(filter.Settings().colorCurve.type, 9);
}

TEST(GlowSettings, RefusedBlocksLeaveTheSettingsAsTheyWere) {
    ImageFilter_Glow filter;
    filter.Settings().birthSize = 17;
    const Block before = Save(filter);

    // Neighbours of the tag, zero and its negation are all refused with 0, whatever the rest of
    // the block holds.
    for (std::int32_t tag : {1000, 1002, 0, -1001}) {
        Block foreign{};
        foreign.fill(0xAB);
        WriteAt<std::int32_t>(foreign, 0, tag);
        EXPECT_EQ(filter.LoadConfigure(foreign.data()), 0) << tag;
        EXPECT_EQ(Save(filter), before) << tag;
    }
    // A null block is refused the same way.
    EXPECT_EQ(filter.LoadConfigure(nullptr), 0);
    EXPECT_EQ(Save(filter), before);
}

TEST(GlowSettings, SaveToNullWritesNothing) {
    ImageFilter_Glow filter;
    EXPECT_EQ(filter.SaveConfigure(nullptr), 0);
}

} // namespace
