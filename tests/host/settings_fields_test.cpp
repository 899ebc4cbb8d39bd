/*
 * Tests the text form of the GlowSettings block. FormatSettings prints one name=value line per
 * field in block order, and AssignSetting parses one such line back into its field. AssignSetting
 * throws HostError with EXIT_USAGE on any bad line, and the block is left unchanged. Round trips
 * are checked byte for byte, from printing through reading back. SettingsWarnings lists each value
 * the dialog could not have set, in block order, without refusing it.
 */
#include "host/host_error.h"
#include "host/settings_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Compares raw bytes, so -0 and 0 differ, as do two NaNs with different bits, where == would say
// otherwise.
bool SameBlock(const GlowSettings& a, const GlowSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The printed line of the field that `assignment` names.
std::string PrintedLine(const GlowSettings& settings, const std::string& assignment) {
    // The prefix runs up to and including '=': "birthStrength=0.05" gives "birthStrength=". With
    // no '=', find's npos plus 1 wraps to 0, so the prefix is empty and the first line matches.
    const std::string prefix = assignment.substr(0, assignment.find('=') + 1);
    for (const std::string& line : FormatSettings(settings)) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    // An empty string when no printed line starts with the prefix.
    return {};
}

TEST(SettingsFields, DefaultsPrintOneFieldPerLineInBlockOrder) {
    // The defaults, one line per field in block order, with 16 lines in all.
    const std::vector<std::string> expected = {
        "version=1001",          "effectChannel=0",
        "birthSize=5",           "deathSize=5",
        "birthStrength=1",       "deathStrength=0",
        "updateZBuffer=0",       "idToGBuffer=0",
        "idToMtlBuffer=1",       "birthColor=65535,65535,65535,65535",
        "deathColor=0,0,0,0",    "colorSource=material",
        "reserved=0,0,0,0",      "sizeCurve=0,smooth,1",
        "colorCurve=0,smooth,1", "strengthCurve=0,smooth,1",
    };
    EXPECT_EQ(FormatSettings(DefaultGlowSettings()), expected);
}

// Each value prints in its canonical form, and that form reads back to the
// same block: names for the numbers that have them, the shortest float text.
TEST(SettingsFields, ValuesPrintCanonicallyAndReadBackToTheSameBlock) {
    struct Case {
        const char* assignment;
        const char* printed;
    };
    // Numbers that have a name print as the name: colorSource 1003 prints as material, and curve
    // shape 2 prints as ease-in. Numbers without a name print as numbers, such as 1005, 3 and -1.
    // Floats print as their shortest text that reads back, such as 1.0 as 1, with -0 keeping its
    // sign.
    const Case cases[] = {
        {"effectChannel=-7", "effectChannel=-7"},
        {"birthStrength=0.05", "birthStrength=0.05"},
        {"birthStrength=0.1", "birthStrength=0.1"},
        {"birthStrength=1.0", "birthStrength=1"},
        {"deathStrength=2.5e-2", "deathStrength=0.025"},
        {"deathStrength=-2.5e+30", "deathStrength=-2.5e+30"},
        {"deathStrength=-0", "deathStrength=-0"},
        {"deathStrength=1e-45", "deathStrength=1e-45"},
        {"deathStrength=3.4028235e38", "deathStrength=3.4028235e+38"},
        {"birthColor=1,2,3,65535", "birthColor=1,2,3,65535"},
        {"reserved=255,0,7,9", "reserved=255,0,7,9"},
        {"colorSource=material", "colorSource=material"},
        {"colorSource=user", "colorSource=user"},
        {"colorSource=1003", "colorSource=material"},
        {"colorSource=1004", "colorSource=user"},
        {"colorSource=1005", "colorSource=1005"},
        {"colorSource=-2147483648", "colorSource=-2147483648"},
        {"sizeCurve=0.3,ease-out,0.7", "sizeCurve=0.3,ease-out,0.7"},
        {"colorCurve=0.25,2,0.75", "colorCurve=0.25,ease-in,0.75"},
        {"colorCurve=0,1,1", "colorCurve=0,ease-out,1"},
        {"strengthCurve=0.5,smooth,0.5", "strengthCurve=0.5,smooth,0.5"},
        {"strengthCurve=0,3,1", "strengthCurve=0,3,1"},
        {"strengthCurve=0,-1,1", "strengthCurve=0,-1,1"},
    };
    for (const Case& c : cases) {
        GlowSettings settings = DefaultGlowSettings();
        // Assign, print, assign the printed line to a fresh default block, and require the same
        // bytes.
        AssignSetting(settings, c.assignment);
        const std::string printed = PrintedLine(settings, c.assignment);
        EXPECT_EQ(printed, c.printed) << c.assignment;
        GlowSettings again = DefaultGlowSettings();
        AssignSetting(again, printed);
        EXPECT_TRUE(SameBlock(again, settings)) << c.assignment << " printed as " << printed;
    }
}

// Every finite float, sampled across all exponents, survives printing and
// reading back bit for bit.
TEST(SettingsFields, EveryFiniteFloatReadsBackExactly) {
    // A 64-bit counter lets the step pass 0xFFFFFFFF and stop instead of wrapping. With a step of
    // 65521, about 65,550 bit patterns are sampled across every exponent.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // NaN and infinity are skipped, because AssignSetting refuses their text.
        if (!std::isfinite(value)) {
            continue;
        }
        GlowSettings settings = DefaultGlowSettings();
        // One plain float field and one float inside a curve, so both print paths are covered.
        settings.birthStrength = value;
        settings.sizeCurve.high = value;
        GlowSettings again = DefaultGlowSettings();
        // Every printed line is read back, not only the changed ones, so the whole block must
        // survive.
        for (const std::string& line : FormatSettings(settings)) {
            AssignSetting(again, line);
        }
        ASSERT_TRUE(SameBlock(again, settings))
            << "bits " << bits << " printed as " << PrintedLine(settings, "birthStrength=");
    }
}

TEST(SettingsFields, NamesAndNumbersLandInTheirFields) {
    GlowSettings settings = DefaultGlowSettings();
    AssignSetting(settings, "sizeCurve=0.3,ease-out,0.7");
    AssignSetting(settings, "colorCurve=0,ease-in,1");
    AssignSetting(settings, "strengthCurve=0.1,smooth,0.9");
    AssignSetting(settings, "colorSource=user");
    AssignSetting(settings, "deathColor=10,20,30,40");
    AssignSetting(settings, "birthSize=100");
    EXPECT_EQ(settings.sizeCurve.low, 0.3f);
    EXPECT_EQ(settings.sizeCurve.type, CURVE_EASE_OUT);
    EXPECT_EQ(settings.sizeCurve.high, 0.7f);
    EXPECT_EQ(settings.colorCurve.type, CURVE_EASE_IN);
    EXPECT_EQ(settings.strengthCurve.type, CURVE_SMOOTH);
    EXPECT_EQ(settings.colorSource, COLOR_SOURCE_USER);
    EXPECT_EQ(settings.deathColor, (BMM_Color_64{10, 20, 30, 40}));
    EXPECT_EQ(settings.birthSize, 100);
    AssignSetting(settings, "colorSource=material");
    EXPECT_EQ(settings.colorSource, COLOR_SOURCE_MATERIAL);
}

// A leading dot, a negative sign, an exponent with a capital E, and a shape given as a number are
// all accepted.
TEST(SettingsFields, NumbersAsAUserTypesThem) {
    GlowSettings settings = DefaultGlowSettings();
    AssignSetting(settings, "birthSize=-12");
    AssignSetting(settings, "birthStrength=.5");
    AssignSetting(settings, "deathStrength=2.5e-2");
    AssignSetting(settings, "sizeCurve=-0.25,2,1E0");
    EXPECT_EQ(settings.birthSize, -12);
    EXPECT_EQ(settings.birthStrength, 0.5f);
    EXPECT_EQ(settings.deathStrength, 0.025f);
    EXPECT_EQ(settings.sizeCurve.low, -0.25f);
    EXPECT_EQ(settings.sizeCurve.type, 2);
    EXPECT_EQ(settings.sizeCurve.high, 1.0f);
}

TEST(SettingsFields, WrongNamesAndValuesAreUsageErrorsAndChangeNothing) {
    // Among these: 2147483648 is one past the largest int, 1e39 does not fit in a float, and hex
    // float text and a comma decimal are both refused.
    const char* wrong[] = {
        "birthsize=5",
        "birthSize",
        "birthSize=",
        "birthSize=5.5",
        "birthSize=2147483648",
        "birthStrength=fast",
        "birthColor=1,2,3",
        "birthColor=1,2,3,65536",
        "sizeCurve=0,1",
        "sizeCurve=0,x,1",
        "reserved=0,0,0,256",
        "=5",
        // Names are written exactly as printed, and only where they belong.
        "colorSource=User",
        "colorSource=materials",
        "colorSource=",
        "colorSource=user,material",
        "colorSource=smooth",
        "sizeCurve=0,Smooth,1",
        "sizeCurve=0,easeout,1",
        "sizeCurve=0,ease_in,1",
        "sizeCurve=0,user,1",
        "sizeCurve=0,,1",
        "sizeCurve=0,2147483648,1",
        "effectChannel=material",
        // One rule for numbers: no spaces or plus sign, nothing out of range,
        // no nan or inf.
        "birthSize= 5",
        "birthSize=5 ",
        "birthSize=+5",
        "birthStrength=1e39",
        "birthStrength=-1e39",
        "birthStrength=nan",
        "birthStrength=inf",
        "birthStrength=-inf",
        "birthStrength= 0.5",
        "sizeCurve=0,1,1 ",
        "sizeCurve=0, smooth,1",
        "birthStrength=0x1p3",
        "birthStrength=1,5",
    };
    for (const char* assignment : wrong) {
        GlowSettings settings = DefaultGlowSettings();
        try {
            AssignSetting(settings, assignment);
            // Reached only if the bad assignment was accepted.
            ADD_FAILURE() << assignment << " was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_USAGE) << assignment;
        }
        // Even a line that fails part way, such as a curve with a bad shape, must leave the whole
        // block unchanged.
        EXPECT_TRUE(SameBlock(settings, DefaultGlowSettings())) << assignment;
    }
}

// Values the dialog could not have set are stored, but each says so once;
// the edges of every range are inside it.
TEST(SettingsFields, WarningsNameEachValueOutsideTheDialogsRange) {
    struct Case {
        std::vector<std::string> assignments;
        std::vector<std::string> warnings;
    };
    // The range edges 0 and 250, 0 and 100, 0 and 10, and 0 and 1 give no warning. One step past
    // an edge, such as 251 or 10.000001, is named with the value as it was typed.
    const Case cases[] = {
        {{}, {}},
        {{"effectChannel=250", "birthSize=100", "deathSize=0", "birthStrength=10",
          "deathStrength=0", "sizeCurve=0,ease-in,1", "colorCurve=1,ease-out,0",
          "colorSource=user"},
         {}},
        // Fields the dialog does not show are never out of range.
        {{"version=7", "updateZBuffer=-1", "idToGBuffer=9", "idToMtlBuffer=2",
          "reserved=255,255,255,255", "birthColor=65535,0,65535,0"},
         {}},
        {{"effectChannel=251"}, {"effectChannel 251 is outside the dialog's 0..250"}},
        {{"effectChannel=-1"}, {"effectChannel -1 is outside the dialog's 0..250"}},
        {{"birthSize=150"}, {"birthSize 150 is outside the dialog's 0..100"}},
        {{"deathSize=-1"}, {"deathSize -1 is outside the dialog's 0..100"}},
        {{"birthStrength=10.000001"}, {"birthStrength 10.000001 is outside the dialog's 0..10"}},
        {{"deathStrength=-0.05"}, {"deathStrength -0.05 is outside the dialog's 0..10"}},
        {{"colorSource=1005"},
         {"colorSource 1005 is none of the dialog's material (1003), user (1004)"}},
        {{"sizeCurve=-0.1,smooth,1"}, {"sizeCurve low -0.1 is outside the dialog's 0..1"}},
        {{"strengthCurve=1.5,3,2"},
         {"strengthCurve low 1.5 is outside the dialog's 0..1",
          "strengthCurve shape 3 is none of the dialog's smooth (0), ease-out (1), ease-in (2)",
          "strengthCurve high 2 is outside the dialog's 0..1"}},
        {{"colorCurve=0,-1,1"},
         {"colorCurve shape -1 is none of the dialog's smooth (0), ease-out (1), ease-in (2)"}},
        // Several at once, in block order.
        {{"strengthCurve=0,smooth,7", "deathSize=101", "birthSize=101"},
         {"birthSize 101 is outside the dialog's 0..100",
          "deathSize 101 is outside the dialog's 0..100",
          "strengthCurve high 7 is outside the dialog's 0..1"}},
    };
    // Warnings come in block order, whatever order the assignments came in.
    for (const Case& c : cases) {
        GlowSettings settings = DefaultGlowSettings();
        for (const std::string& assignment : c.assignments) {
            AssignSetting(settings, assignment);
        }
        EXPECT_EQ(SettingsWarnings(settings), c.warnings)
            << ::testing::PrintToString(c.assignments);
    }
}

// A loaded block may hold what no command line can type; NaN fails every
// comparison, so it must still count as outside.
TEST(SettingsFields, NonFiniteValuesOfALoadedBlockAreOutsideTheirRange) {
    // Set directly, because AssignSetting refuses nan and inf text.
    GlowSettings settings = DefaultGlowSettings();
    settings.birthStrength = std::numeric_limits<float>::quiet_NaN();
    settings.deathStrength = std::numeric_limits<float>::infinity();
    settings.colorCurve.low = std::numeric_limits<float>::quiet_NaN();
    settings.colorCurve.high = -std::numeric_limits<float>::infinity();
    const std::vector<std::string> warnings = SettingsWarnings(settings);
    // Four warnings in block order, with the values printed as nan, inf and -inf.
    ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0].rfind("birthStrength nan ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("deathStrength inf ", 0), 0u) << warnings[1];
    EXPECT_EQ(warnings[2].rfind("colorCurve low nan ", 0), 0u) << warnings[2];
    EXPECT_EQ(warnings[3].rfind("colorCurve high -inf ", 0), 0u) << warnings[3];
}

} // namespace
