/*
 * Turns a --frames spec into frame numbers. ParseFrameList splits the spec at commas, ParseItem
 * reads each item into a Range and uses Frame for every number, and the ranges are expanded in
 * order into a list without repeats. Every error goes through Refuse, so each message names the
 * whole spec.
 */
#include "host/frame_list.h"

#include "host/host_error.h"
#include "host/numbers.h"

#include <unordered_set>

namespace {

[[noreturn]] void Refuse(const std::string& spec, const std::string& why) {
    throw HostError(EXIT_USAGE, "--frames '" + spec + "': " + why);
}

int Frame(const std::string& spec, const std::string& text) {
    long long value = 0;
    if (!ParseWholeNumber(text, 0, MAX_FRAME_NUMBER, value)) {
        Refuse(spec, "'" + text + "' is not a frame number from 0 to " +
                         std::to_string(MAX_FRAME_NUMBER));
    }
    return static_cast<int>(value);
}

// One item of the list: "7", "1-100", "1-100x2" or "1-100:2".
struct Range {
    int first;
    int last;
    int step;
};

Range ParseItem(const std::string& spec, const std::string& item) {
    if (item.empty()) {
        Refuse(spec, "an empty item");
    }
    // Searching from the second character means an item such as "-5" finds no dash and goes to
    // Frame whole, which refuses it.
    const std::size_t dash = item.find('-', 1); // a leading '-' is a sign, refused below
    if (dash == std::string::npos) {
        const int frame = Frame(spec, item);
        return Range{frame, frame, 1};
    }
    // For "1-100x2", dash is 1 and stepAt is 5, so first reads "1", last reads "100" and the step
    // reads "2".
    const std::size_t stepAt = item.find_first_of("x:", dash + 1);
    const int first = Frame(spec, item.substr(0, dash));
    const int last =
        Frame(spec, item.substr(dash + 1, stepAt == std::string::npos ? std::string::npos
                                                                      : stepAt - dash - 1));
    int step = 1;
    if (stepAt != std::string::npos) {
        long long value = 0;
        if (!ParseWholeNumber(item.substr(stepAt + 1), 1, MAX_FRAME_NUMBER, value)) {
            Refuse(spec, "the step of '" + item + "' must be a whole number of 1 or more");
        }
        step = static_cast<int>(value);
    }
    if (last < first) {
        Refuse(spec, "'" + item + "' ends before it starts");
    }
    return Range{first, last, step};
}

} // namespace

std::vector<int> ParseFrameList(const std::string& spec) {
    std::vector<int> frames;
    std::unordered_set<int> seen;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = spec.find(',', start);
        // An empty spec, a trailing comma or ",," yields an empty item, which ParseItem refuses.
        const std::string item =
            spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const Range range = ParseItem(spec, item);
        // The counter is a long long so that adding the step past last cannot overflow an int.
        for (long long frame = range.first; frame <= range.last; frame += range.step) {
            // A frame already listed is skipped without error and does not count toward
            // MAX_FRAME_COUNT: "1-5,3-7x2" gives 1, 2, 3, 4, 5, 7.
            if (seen.insert(static_cast<int>(frame)).second) {
                if (frames.size() == MAX_FRAME_COUNT) {
                    Refuse(spec, "more than " + std::to_string(MAX_FRAME_COUNT) + " frames");
                }
                frames.push_back(static_cast<int>(frame));
            }
        }
        if (comma == std::string::npos) {
            return frames;
        }
        start = comma + 1;
    }
}
