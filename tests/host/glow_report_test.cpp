/*
 * Checks the glow report. CountParticles counts the pixels with a non-zero life byte by their
 * effect-channel byte, and GlowSummary says how many of them sit on the chosen channel. When none
 * do, NothingGlowedWarning lists the channels they do sit on and suggests one. ParticleCount::Add
 * sums the counts of several frames.
 */
#include "host/glow_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 4 x 2 frame: life bytes (0: no particle) and effect channels per pixel.
struct ReportCase {
    const char* name;
    std::vector<unsigned char> life;
    std::vector<unsigned char> channels;
    int effectChannel;
    const char* summary;
    const char* warning; // empty: none
};

// Every case is 4 x 2, so each vector must hold exactly 8 bytes.
ByteImage Bytes(const std::vector<unsigned char>& bytes) {
    return ByteImage{4, 2, bytes};
}

TEST(GlowReport, SaysWhatGlowedAndWhereTheParticlesSitWhenNothingDid) {
    // In 'someElsewhere' the particles sit on channels 0, 1, 1 and 2, so 2 of 4 are on channel 1.
    // In the warnings each channel carries its particle count in brackets. In 'noneOnTheChannel'
    // the suggested channel is 1, which holds 3 of 4. A channel of 300 lies outside a byte, so it
    // matches no pixel.
    const ReportCase cases[] = {
        {"allOnTheChannel",
         {1, 0, 255, 0, 0, 9, 0, 0},
         {0, 0, 0, 0, 3, 0, 0, 0},
         0,
         "3 of 3 particle pixels glowed, on effect channel 0.",
         ""},
        {"someElsewhere",
         {1, 2, 3, 0, 0, 0, 0, 4},
         {0, 1, 1, 0, 0, 0, 0, 2},
         1,
         "2 of 4 particle pixels glowed, on effect channel 1.",
         ""},
        {"noneOnTheChannel",
         {1, 2, 3, 0, 0, 0, 0, 4},
         {1, 1, 2, 0, 0, 0, 0, 1},
         0,
         "0 of 4 particle pixels glowed, on effect channel 0.",
         "warning: no particle pixel glowed: the particles sit on effect channels 1 (3), 2 (1), "
         "not on 0 (set effectChannel=1 in the settings)."},
        {"oneOtherChannel",
         {0, 7, 0, 0, 0, 0, 0, 0},
         {5, 5, 5, 5, 5, 5, 5, 5},
         0,
         "0 of 1 particle pixel glowed, on effect channel 0.",
         "warning: no particle pixel glowed: the particles sit on effect channel 5 (1), not on 0 "
         "(set effectChannel=5 in the settings)."},
        {"noParticles",
         {0, 0, 0, 0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1, 1, 1},
         0,
         "no particle pixels in the life mask: nothing glowed.",
         ""},
        {"channelOutsideAByte",
         {1, 1, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         300,
         "0 of 2 particle pixels glowed, on effect channel 300.",
         "warning: no particle pixel glowed: the particles sit on effect channel 0 (2), not on 300 "
         "(set effectChannel=0 in the settings)."},
    };
    for (const ReportCase& c : cases) {
        const ParticleCount count = CountParticles(Bytes(c.life), Bytes(c.channels));
        EXPECT_EQ(GlowSummary(count, c.effectChannel), c.summary) << c.name;
        EXPECT_EQ(NothingGlowedWarning(count, c.effectChannel), c.warning) << c.name;
    }
}

TEST(GlowReport, CountsAddUpOverFramesAndLargeNumbersAreGrouped) {
    // A million particle pixels per frame, one of them on channel 2. Counted for two frames, that
    // is 2,000,000 in all with 2 off channel 0, so the summary reads 1,999,998, with thousands
    // grouped by commas.
    ByteImage life{1000, 1000, std::vector<unsigned char>(1000000, 1)};
    ByteImage channels{1000, 1000, std::vector<unsigned char>(1000000, 0)};
    channels.bytes[0] = 2;
    ParticleCount total = CountParticles(life, channels);
    total.Add(CountParticles(life, channels));
    EXPECT_EQ(total.Total(), 2000000u);
    EXPECT_EQ(total.On(2), 2u);
    EXPECT_EQ(GlowSummary(total, 0), "1,999,998 of 2,000,000 particle pixels glowed, on effect "
                                     "channel 0.");
}

} // namespace
