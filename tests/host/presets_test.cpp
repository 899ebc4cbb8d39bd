/*
 * Tests ApplyPreset and PresetNames. Each test starts from DefaultGlowSettings and applies either
 * a shipped preset name or a path written into a per-fixture scratch folder. It then compares the
 * whole settings block, byte for byte, with the defaults plus the assignment lines it expects.
 * Failures are checked through their HostError code: EXIT_USAGE for bad content or an unknown
 * name, and EXIT_BAD_INPUT for a file that cannot be read. Messages must name the file and line,
 * or list the known presets. ErrorOf also checks that a failed apply leaves the settings
 * untouched, so a preset applies fully or not at all.
 */
#include "host/host_error.h"
#include "host/presets.h"
#include "host/settings_fields.h"
#include "host_test_files.h"

#include "sdk/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares raw bytes, padding included, so a change to any field counts. This is how the tests
// catch a preset touching a field it does not name.
bool SameBlock(const GlowSettings& a, const GlowSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The settings that the given lines make of the defaults.
GlowSettings DefaultsWith(const std::vector<std::string>& assignments) {
    // The expected block for a test starts from the same defaults ApplyPreset is given, so only
    // the listed assignments can differ.
    GlowSettings settings = DefaultGlowSettings();
    for (const std::string& assignment : assignments) {
        // Applied in order, so a later line for the same field overrides an earlier one, as the
        // "last of a field wins" case expects of presets.
        AssignSetting(settings, assignment);
    }
    return settings;
}

// Preset files of the test's own in a scratch folder.
class Presets : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& text) {
        // Writing the same name again overwrites the file, which lets the case loops reuse one
        // file name per case.
        const std::string path = scratch_.Path(name);
        WriteText(path, text);
        return path;
    }

    // The error that applying `preset` to the defaults throws; the defaults
    // must come through it unchanged.
    HostError ErrorOf(const std::string& preset) {
        // A fresh default block, so that after a throw it can be compared with another fresh
        // default block.
        GlowSettings settings = DefaultGlowSettings();
        try {
            ApplyPreset(settings, preset);
        } catch (const HostError& error) {
            // Checked only when the apply throws: a rejected preset, even one with good lines
            // before the bad one, must leave every byte as it was.
            EXPECT_TRUE(SameBlock(settings, DefaultGlowSettings())) << preset;
            return error;
        }
        // Reached only when nothing was thrown; the test is marked failed here.
        ADD_FAILURE() << preset << " was taken";
        // Returning an EXIT_OK error with an empty message makes the caller's code and message
        // expectations fail as well.
        return HostError(EXIT_OK, "");
    }

    ScratchFolder scratch_;
};

// A shipped preset must be listed, must apply without warnings, must change at least one field,
// and its file must open with a "# " line.
TEST_F(Presets, EveryShippedPresetLoadsWithinTheDialogsRanges) {
    const std::vector<std::string> names = PresetNames();
    for (const char* expected : {"demo", "embers", "magic-trail", "soft-bloom", "sparks"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    // PresetNames must come back sorted, so listings such as the unknown-name message are stable.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names) {
        GlowSettings settings = DefaultGlowSettings();
        ASSERT_NO_THROW(ApplyPreset(settings, name)) << name;
        EXPECT_EQ(SettingsWarnings(settings), std::vector<std::string>()) << name;
        EXPECT_FALSE(SameBlock(settings, DefaultGlowSettings())) << name << " changes nothing";
        // A listed name maps to "<name>.txt" in PresetFolder, read directly here to check its
        // first line.
        const std::string text = ReadText(PresetFolder() + "\\" + name + ".txt");
        // rfind with position 0 only matches at the start, so this tests that the text begins with
        // "# ".
        EXPECT_EQ(text.rfind("# ", 0), 0u) << name << " does not start with what it is for";
    }
}

// A preset is a look: it changes the fields it names and keeps the rest of
// a loaded block, such as the effect channel of the scene.
TEST_F(Presets, APresetChangesOnlyTheFieldsItNames) {
    // Example: effectChannel=7, birthSize=50 and deathSize=40 go in; a preset naming only
    // birthSize=3 must leave effectChannel 7 and deathSize 40.
    GlowSettings settings = DefaultsWith({"effectChannel=7", "birthSize=50", "deathSize=40"});
    ApplyPreset(settings, Write("look.txt", "birthSize=3\n"));
    EXPECT_TRUE(
        SameBlock(settings, DefaultsWith({"effectChannel=7", "birthSize=3", "deathSize=40"})))
        << ::testing::PrintToString(FormatSettings(settings));
}

TEST_F(Presets, CommentsBlankLinesAndLineEndsOfEveryEditor) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> applied;
    };
    // In the last case, the name ease-in and the number 2 in sizeCurve must give the same block,
    // and so must the number 1 and the name ease-out in colorCurve.
    const Case cases[] = {
        {"empty", "", {}},
        {"comments only", "# nothing\n#birthSize=99\n", {}},
        {"comments and blank lines", "# a look\n\nbirthSize=7\n\n# done\n", {"birthSize=7"}},
        {"no newline at the end", "birthSize=7\ndeathSize=2", {"birthSize=7", "deathSize=2"}},
        {"Windows line ends",
         "# a look\r\nbirthSize=7\r\n\r\ncolorSource=user\r\n",
         {"birthSize=7", "colorSource=user"}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF# a look\nbirthSize=7\n", {"birthSize=7"}},
        {"byte order mark before a setting",
         "\xEF\xBB\xBF"
         "birthSize=7\n",
         {"birthSize=7"}},
        {"indented and trailing blanks", "  # a look\n\tbirthSize=7  \n \t\n", {"birthSize=7"}},
        {"the last of a field wins", "birthSize=7\nbirthSize=9\n", {"birthSize=9"}},
        {"names and numbers",
         "sizeCurve=0,ease-in,1\ncolorCurve=0.2,1,0.8\n",
         {"sizeCurve=0,2,1", "colorCurve=0.2,ease-out,0.8"}},
    };
    for (const Case& c : cases) {
        GlowSettings settings = DefaultGlowSettings();
        // Each case overwrites case.txt, so no case sees an earlier one's text.
        EXPECT_NO_THROW(ApplyPreset(settings, Write("case.txt", c.text))) << c.what;
        EXPECT_TRUE(SameBlock(settings, DefaultsWith(c.applied)))
            << c.what << ": " << ::testing::PrintToString(FormatSettings(settings));
    }
}

// A bad line is reported as FILE:LINE, counted the way an editor counts, and
// the lines before it are not applied either.
TEST_F(Presets, ABadLineIsAUsageErrorThatNamesFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown field", "# a look\n\nbirthSize=7\nglowSize=3\n", 4, "glowSize"},
        {"bad value", "birthSize=big\n", 1, "birthSize=big"},
        {"no equals sign", "birthSize=7\nbirthSize 7\n", 2, "birthSize 7"},
        {"blanks around the equals sign", "birthSize = 7\n", 1, "birthSize"},
        {"misspelt shape", "sizeCurve=0,smooth,1\r\nsizeCurve=0,easein,1\r\n", 2, "easein"},
        {"after a byte order mark", "\xEF\xBB\xBF\nbirthStrength=inf", 2, "inf"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("bad.txt", c.text);
        const HostError error = ErrorOf(path);
        const std::string message = error.what();
        EXPECT_EQ(error.Code(), EXIT_USAGE) << c.what;
        // The message must begin with "<path>:<line>: ", e.g. ".../bad.txt:4: " for the unknown
        // field glowSize.
        EXPECT_EQ(message.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
    }
}

TEST_F(Presets, AnUnknownNameListsTheKnownOnes) {
    const std::vector<std::string> names = PresetNames();
    ASSERT_FALSE(names.empty());
    // Both a made-up name and the empty name must be refused, with the name in single quotes; the
    // empty one appears as ''.
    for (const std::string& unknown : {std::string("no-such-look"), std::string("")}) {
        const HostError error = ErrorOf(unknown);
        const std::string message = error.what();
        EXPECT_EQ(error.Code(), EXIT_USAGE) << message;
        EXPECT_NE(message.find("'" + unknown + "'"), std::string::npos) << message;
        // Every known preset must appear in the message, so a user sees all choices.
        for (const std::string& name : names) {
            EXPECT_NE(message.find(name), std::string::npos) << name << ": " << message;
        }
    }
}

// A path is read as a file, whatever its extension; a name only in the folder.
TEST_F(Presets, AFileIsTakenByItsPath) {
    // Each of these is used as a path and read as a file, whatever its extension or letter case.
    for (const char* file : {"warm.txt", "warm.preset", "warm", "WARM.TXT"}) {
        GlowSettings settings = DefaultGlowSettings();
        ApplyPreset(settings, Write(file, "birthSize=21\n"));
        EXPECT_EQ(settings.birthSize, 21) << file;
        // Deleted after its check, so the scratch folder holds one of these files at a time.
        DeleteFileA(scratch_.Path(file).c_str());
    }
}

TEST_F(Presets, AFileThatCannotBeReadIsBadInput) {
    const std::string folder = scratch_.Path("folder.txt");
    // A directory with a .txt name must be refused like an unreadable file.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // The test expects a file of 70000 bytes to be refused as bad input, even though it holds only
    // comment characters.
    const std::string large = Write("large.txt", std::string(70000, '#'));
    for (const std::string& path : {scratch_.Path("missing.txt"), scratch_.Path("missing\\look"),
                                    folder, large, std::string("Z:\\dev\\zero")}) {
        const HostError error = ErrorOf(path);
        EXPECT_EQ(error.Code(), EXIT_BAD_INPUT) << path << ": " << error.what();
        // The message must contain the path that was given, so the user sees which file failed.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    // The directory is removed by hand, since it was made with CreateDirectoryA rather than Write.
    RemoveDirectoryA(folder.c_str());
}

} // namespace
