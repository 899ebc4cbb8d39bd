/*
 * Finds the single frame-number pattern in a path's file name and puts a frame number in its
 * place. FindPattern scans from just after the last slash. It takes '#' runs directly and '%'
 * sequences through PrintfPatternAt, and it throws on a second match. Both public functions rescan
 * the path on every call.
 */
#include "host/frame_pattern.h"

#include "host/host_error.h"

#include <cstdio>
#include <optional>

namespace {

// Where a pattern starts and how long it is, and its zero-padded width.
struct Pattern {
    std::size_t at;
    std::size_t length;
    int width;
};

// The printf-style pattern starting at `percent` ("%d" or "%04d"), if any.
std::optional<Pattern> PrintfPatternAt(const std::string& path, std::size_t percent) {
    std::size_t end = percent + 1;
    int width = 0;
    if (end < path.size() && path[end] == '0') {
        ++end;
        const std::size_t digits = end;
        // At most two width digits are read, so "%04d" and "%012d" are patterns; with a third
        // digit, end stops on that digit instead of on 'd', and the '%' stays as text.
        while (end < path.size() && end - digits < 2 && path[end] >= '0' && path[end] <= '9') {
            width = width * 10 + (path[end] - '0');
            ++end;
        }
        // A '0' with no digit after it, as in "%0d", does not start a pattern.
        if (end == digits) {
            return std::nullopt;
        }
    }
    if (end < path.size() && path[end] == 'd') {
        return Pattern{percent, end + 1 - percent, width};
    }
    return std::nullopt;
}

std::optional<Pattern> FindPattern(const std::string& path) {
    std::optional<Pattern> found;
    // Only the file name: a folder such as "take#2" keeps its '#'.
    const std::size_t slash = path.find_last_of("/\\");
    for (std::size_t at = slash == std::string::npos ? 0 : slash + 1; at < path.size();) {
        std::optional<Pattern> here;
        if (path[at] == '#') {
            std::size_t end = at;
            while (end < path.size() && path[end] == '#') {
                ++end;
            }
            here = Pattern{at, end - at, static_cast<int>(end - at)};
        } else if (path[at] == '%') {
            here = PrintfPatternAt(path, at);
        }
        if (!here) {
            ++at;
            continue;
        }
        if (found) {
            throw HostError(EXIT_USAGE, "'" + path + "' holds more than one frame-number pattern");
        }
        found = here;
        // Scanning resumes after the pattern, so the digits inside "%04d" are not looked at again.
        at = here->at + here->length;
    }
    return found;
}

} // namespace

bool HasFramePattern(const std::string& path) {
    return FindPattern(path).has_value();
}

std::string ExpandFramePattern(const std::string& path, int frame) {
    const std::optional<Pattern> pattern = FindPattern(path);
    if (!pattern) {
        return path;
    }
    char number[32];
    // Width 0 from "%d" writes the number unpadded; "####" with frame 7 gives "0007", and with
    // 12345 it gives "12345".
    std::snprintf(number, sizeof number, "%0*d", pattern->width, frame);
    return path.substr(0, pattern->at) + number + path.substr(pattern->at + pattern->length);
}
