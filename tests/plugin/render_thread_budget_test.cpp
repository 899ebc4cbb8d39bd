// How many threads a filter renders on, as its host tells the plug-in.

#include "core/available_cpus.h"
#include "core/image_filter_glow.h"
#include "core/render_options.h"
#include "plugin/glow_class_desc.h"
#include "plugin/render_thread_budget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Only plain decimal digits count, leading zeros included. Values above 16, even ones too long for
// any integer, clamp to 16. Zero, signs, spaces, fractions, hex, and empty or null text all read
// as 0, unset.
TEST(RenderThreadBudget, ValuesReadAsThreadsOrAsUnset) {
    const struct {
        const char* text;
        int threads;
    } values[] = {
        {nullptr, 0}, {"", 0},     {"1", 1},
        {"3", 3},     {"16", 16},  {"007", 7},
        {"17", 16},   {"64", 16},  {"99999999999999999999999", 16},
        {"0", 0},     {"-2", 0},   {"+2", 0},
        {" 2", 0},    {"2 ", 0},   {"2.5", 0},
        {"two", 0},   {"0x10", 0},
    };
    for (const auto& value : values) {
        EXPECT_EQ(ParseRenderThreads(value.text), value.threads)
            << (value.text != nullptr ? value.text : "(null)");
    }
}

class ScopedVariable {
  public:
    explicit ScopedVariable(const char* value) {
        // A null value deletes the variable, so the unset case really has none.
        SetEnvironmentVariableA(RENDER_THREADS_VARIABLE, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableA(RENDER_THREADS_VARIABLE, nullptr); }
    // Copying is deleted because each copy's destructor would remove the variable early.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
};

int ThreadsOfANewFilter() {
    const std::unique_ptr<ImageFilter_Glow> filter(
        static_cast<ImageFilter_Glow*>(GetGlowDesc()->Create(0)));
    // The count is read from the options the filter took as Create made it.
    return filter->GetRenderOptions().threads;
}

// A filter takes the host's word as it is created; a host that says nothing
// leaves it one thread per CPU that the process may run on.
TEST(RenderThreadBudget, FiltersTakeTheThreadsTheHostAllows) {
    const struct {
        const char* value;
        int threads;
    } hosts[] = {{nullptr, 0}, {"1", 1}, {"5", 5}, {"40", 16}, {"many", 0}};
    for (const auto& host : hosts) {
        const ScopedVariable variable(host.value);
        EXPECT_EQ(ThreadsOfANewFilter(), host.threads)
            << (host.value != nullptr ? host.value : "unset");
    }
    const std::string longValue(100, '2');
    const ScopedVariable variable(longValue.c_str());
    // ParseRenderThreads clamps a 23-digit value to 16, but a filter given these 100 digits ends
    // up with 0.
    EXPECT_EQ(ThreadsOfANewFilter(), 0) << "longer than any number it could mean";
}

TEST(RenderThreadBudget, TheDefaultIsTheProcessAffinity) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system), 0);
    int cpus = 0;
    // mask &= mask - 1 clears the lowest set bit, so the loop counts set bits. For example, 0b1011
    // becomes 0b1010, then 0b1000, then 0: three CPUs.
    for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1) {
        ++cpus;
    }
    EXPECT_EQ(glow::AvailableCpuCount(), cpus);
    // Default options give one thread per allowed CPU up to MAX_RENDER_THREADS; an explicit 3 is
    // kept and 99 is clamped.
    EXPECT_EQ(glow::RenderThreadCount({}), std::min(cpus, glow::MAX_RENDER_THREADS));
    EXPECT_EQ(glow::RenderThreadCount({.threads = 3}), 3);
    EXPECT_EQ(glow::RenderThreadCount({.threads = 99}), glow::MAX_RENDER_THREADS);
}

} // namespace
