/*
 * Checks ParseFrameList, which turns a --frames spec into frame numbers, and the pattern helpers
 * HasFramePattern and ExpandFramePattern. The helpers find a run of '#' or a %d or %0Nd field in
 * the file-name part of a path and fill it in.
 */
#include "host/frame_list.h"
#include "host/frame_pattern.h"
#include "host/host_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListCase {
    const char* spec;
    std::vector<int> frames;
};

TEST(FrameList, ReadsRangesStepsAndListsInTheOrderGiven) {
    // Steps come after a range as 'x' or ':'. A list keeps the order given, so '20-22,1' ends with
    // 1, and 99999999 is the largest single frame taken.
    const ListCase cases[] = {
        {"7", {7}},
        {"0", {0}},
        {"1-5", {1, 2, 3, 4, 5}},
        {"1-10x3", {1, 4, 7, 10}},
        {"1-10:4", {1, 5, 9}},
        {"1,5,10-12", {1, 5, 10, 11, 12}},
        {"20-22,1", {20, 21, 22, 1}},
        {"3-3", {3}},
        {"1-4,2-6", {1, 2, 3, 4, 5, 6}}, // a frame named twice is rendered once
        {"99999999", {99999999}},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(ParseFrameList(c.spec), c.frames) << c.spec;
    }
}

TEST(FrameList, RefusesWhatIsNotAFrameList) {
    for (const char* spec :
         {"", "a", "1-", "-5", "5-1", "1-10x0", "1-10x", "1-10x-2", "1,,2", "1,", " 1", "1 ", "+1",
          "1.5", "100000000", "1-2-3", "1-10y2", "0-1000000"}) {
        try {
            ParseFrameList(spec);
            ADD_FAILURE() << "'" << spec << "' was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Code(), EXIT_USAGE) << spec;
            // The message must name --frames, so that the user sees which option was wrong.
            EXPECT_NE(std::string(error.what()).find("--frames"), std::string::npos) << spec;
        }
    }
}

struct PatternCase {
    const char* path;
    int frame;
    const char* expanded; // null: no pattern
};

TEST(FramePattern, ExpandsHashesAndPrintfPatterns) {
    const PatternCase cases[] = {
        {"shot.####.tif", 7, "shot.0007.tif"},
        {"shot.#.tif", 7, "shot.7.tif"},
        {"shot.##.tif", 123, "shot.123.tif"}, // wider numbers are written whole
        {"shot.%04d.tif", 42, "shot.0042.tif"},
        {"shot.%d.tif", 42, "shot.42.tif"},
        {"take#2\\shot.####.png", 3, "take#2\\shot.0003.png"}, // folders keep their '#'
        {"take#2/shot.png", 3, nullptr},
        {"dir_####/f.png", 3, nullptr},
        {"plain.tif", 5, nullptr},
        {"100%.tif", 5, nullptr}, // a '%' that starts no pattern is kept
        {"a%4d.tif", 5, nullptr}, // only zero-padded widths
        {"a%0d.tif", 5, nullptr},
    };
    for (const PatternCase& c : cases) {
        const bool hasPattern = c.expanded != nullptr;
        EXPECT_EQ(HasFramePattern(c.path), hasPattern) << c.path;
        // A path with no pattern comes back from the expansion unchanged.
        EXPECT_EQ(ExpandFramePattern(c.path, c.frame), hasPattern ? c.expanded : c.path) << c.path;
    }
}

TEST(FramePattern, TwoPatternsInOnePathAreRefused) {
    for (const char* path : {"dir/##.####.tif", "a.%04d.%d.tif", "##_%03d.png"}) {
        // HasFramePattern itself throws when one name holds two patterns, whether they are of the
        // same style or mixed.
        EXPECT_THROW(HasFramePattern(path), HostError) << path;
    }
}

} // namespace
