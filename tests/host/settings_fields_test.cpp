#include "host/host_error.h"
#include "host/settings_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SettingsFields, DefaultsPrintOneFieldPerLineInBlockOrder) {
    const std::vector<std::string> expected = {
        "version=1001",       "effectChannel=0",
        "birthSize=5",        "deathSize=5",
        "birthStrength=1",    "deathStrength=0",
        "updateZBuffer=0",    "idToGBuffer=0",
        "idToMtlBuffer=1",    "birthColor=65535,65535,65535,65535",
        "deathColor=0,0,0,0", "colorSource=1003",
        "reserved=0,0,0,0",   "sizeCurve=0,0,1",
        "colorCurve=0,0,1",   "strengthCurve=0,0,1",
    };
    EXPECT_EQ(FormatSettings(DefaultGlowSettings()), expected);
}

TEST(SettingsFields, EachKindOfFieldTakesItsSyntaxAndPrintsItBack) {
    const char* assignments[] = {
        "effectChannel=-7",       "birthStrength=0.1",  "deathStrength=-2.5e+30",
        "birthColor=1,2,3,65535", "reserved=255,0,7,9", "colorCurve=0.25,2,0.75",
        "colorSource=1004",
    };
    for (const char* assignment : assignments) {
        GlowSettings settings = DefaultGlowSettings();
        AssignSetting(settings, assignment);
        const std::vector<std::string> lines = FormatSettings(settings);
        const std::string name =
            std::string(assignment).substr(0, std::string(assignment).find('='));
        std::string printed;
        for (const std::string& line : lines) {
            if (line.rfind(name + "=", 0) == 0) {
                printed = line;
            }
        }
        GlowSettings again = DefaultGlowSettings();
        AssignSetting(again, printed);
        EXPECT_EQ(FormatSettings(again), lines) << assignment << " printed as " << printed;
    }
}

TEST(SettingsFields, AssignmentsLandInTheirFields) {
    GlowSettings settings = DefaultGlowSettings();
    AssignSetting(settings, "sizeCurve=0.3,1,0.7");
    AssignSetting(settings, "deathColor=10,20,30,40");
    AssignSetting(settings, "birthSize=100");
    EXPECT_EQ(settings.sizeCurve.low, 0.3f);
    EXPECT_EQ(settings.sizeCurve.type, 1);
    EXPECT_EQ(settings.sizeCurve.high, 0.7f);
    EXPECT_EQ(settings.deathColor, (BMM_Color_64{10, 20, 30, 40}));
    EXPECT_EQ(settings.birthSize, 100);
}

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
        "birthStrength=0x1p3",
        "birthStrength=1,5",
    };
    for (const char* assignment : wrong) {
        GlowSettings settings = DefaultGlowSettings();
        try {
            AssignSetting(settings, assignment);
            ADD_FAILURE() << assignment << " was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_USAGE) << assignment;
        }
        EXPECT_EQ(FormatSettings(settings), FormatSettings(DefaultGlowSettings())) << assignment;
    }
}

} // namespace
