/*
 * Exercises Bitmap and its PixelStorage. A default Bitmap has no storage and writes nothing. A
 * sized one accepts a pixel run only when the whole run lies inside the frame, and it reads back
 * what was written. Its storage can be told to fail chosen reads, and it finds added channels by
 * id together with their type.
 */
#include "sdk/bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(Bitmap, WithoutStorageHasNoPixels) {
    Bitmap bitmap;
    const BMM_Color_64 pixel{1, 2, 3, 4};
    EXPECT_EQ(bitmap.Storage(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.PutPixels(0, 0, 1, &pixel), 0);
}

TEST(Bitmap, RunsOutsideTheFrameAreRefused) {
    Bitmap bitmap(4, 3);
    BMM_Color_64 row[5]{};
    PixelStorage& storage = *bitmap.Storage();
    EXPECT_EQ(storage.ReadPixels(0, 2, 4, row), 1);
    // A run of 4 starting at x 1 would end at x 5, past the 4-pixel width, so the whole run is
    // refused rather than clipped. A row of 3 at y 3 or a start at x -1 is likewise outside.
    EXPECT_EQ(storage.ReadPixels(1, 2, 4, row), 0);
    EXPECT_EQ(storage.ReadPixels(0, 3, 1, row), 0);
    EXPECT_EQ(storage.ReadPixels(-1, 0, 1, row), 0);
    EXPECT_EQ(bitmap.PutPixels(4, 0, 1, row), 0);
}

TEST(Bitmap, PixelsWrittenReadBackAndReadsCanBeMadeToFail) {
    Bitmap bitmap(4, 3);
    const BMM_Color_64 pixel{1, 2, 3, 4};
    ASSERT_EQ(bitmap.PutPixels(2, 1, 1, &pixel), 1);
    BMM_Color_64 back{};
    ASSERT_EQ(bitmap.Storage()->ReadPixels(2, 1, 1, &back), 1);
    EXPECT_EQ(back, pixel);

    // The predicate gets x, y and count; only reads on row 1 fail, so the row 0 read still
    // succeeds.
    bitmap.Storage()->FailReadsWhen([](int, int y, int) { return y == 1; });
    EXPECT_EQ(bitmap.Storage()->ReadPixels(2, 1, 1, &back), 0);
    EXPECT_EQ(bitmap.Storage()->ReadPixels(2, 0, 1, &back), 1);
}

TEST(Bitmap, ChannelsAreFoundByIdWithTheirType) {
    Bitmap bitmap(4, 3);
    std::uint32_t type = 0;
    EXPECT_EQ(bitmap.Storage()->Channel(CHANNEL_ID_MTL_EFFECTS, type), nullptr);
    std::uint8_t* added = bitmap.Storage()->AddChannel(CHANNEL_ID_MTL_EFFECTS, 7, 1);
    EXPECT_EQ(bitmap.Storage()->Channel(CHANNEL_ID_MTL_EFFECTS, type), added);
    EXPECT_EQ(type, 7u);
}

} // namespace
