#include "plugin/render_thread_budget.h"

#include "core/render_options.h"
#include "sdk/win32.h"

#include <algorithm>

namespace {

// Room for any number that a host may mean; a longer value counts as unset.
constexpr DWORD VALUE_SIZE = 32;

} // namespace

int ParseRenderThreads(const char* text) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    int threads = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return 0;
        }
        // Past the limit the value stops growing, so that no length overflows.
        threads = std::min(threads * 10 + (*digit - '0'), glow::MAX_RENDER_THREADS + 1);
    }
    return std::min(threads, glow::MAX_RENDER_THREADS);
}

int RenderThreadsFromEnvironment() {
    char value[VALUE_SIZE];
    const DWORD length = GetEnvironmentVariableA(RENDER_THREADS_VARIABLE, value, VALUE_SIZE);
    if (length == 0 || length >= VALUE_SIZE) {
        return 0; // unset, or longer than any number it could mean
    }
    return ParseRenderThreads(value);
}
