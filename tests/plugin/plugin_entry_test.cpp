// The library's own code, linked into the test with its resources, so that
// the entry point can be driven with any reason.

#include "core/glow_settings.h"
#include "core/image_filter_glow.h"
#include "plugin/glow_class_desc.h"
#include "plugin/lib_exports.h"
#include "plugin/lib_instance.h"
#include "plugin/load_res_string.h"
#include "sdk/max_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

HINSTANCE ThisModule() {
    return GetModuleHandleA(nullptr);
}
// A made-up handle unlike this module's. These tests only pass it to the entry point and compare
// it, so it shows which handle is kept without any resource being read through it.
HINSTANCE OtherHandle() {
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{0x10000});
}

// Each test starts attached to this module, whose resources are the library's.
class PluginTest : public testing::Test {
  protected:
    void SetUp() override {
        // Detaching first matters because an attach while already attached returns FALSE and keeps
        // the old handle, as the first step below shows. Without it the assert fails whenever the
        // library is still attached from earlier.
        LibEntry(nullptr, LIB_PROCESS_DETACH);
        ASSERT_EQ(LibEntry(ThisModule(), LIB_PROCESS_ATTACH), TRUE);
    }
    void TearDown() override { LibEntry(nullptr, LIB_PROCESS_DETACH); }
};

// The steps run in order on shared state. After SetUp the library holds ThisModule, so a second
// attach with OtherHandle fails. Reasons 2 and 3 succeed and change nothing, attached or not. A
// detach clears the handle to null, after which an attach with OtherHandle succeeds and keeps it.
TEST_F(PluginTest, EntryPointFollowsEachReason) {
    const struct {
        DWORD reason;
        HINSTANCE handle;
        BOOL result;
        HINSTANCE kept;
    } steps[] = {
        {LIB_PROCESS_ATTACH, OtherHandle(), FALSE, ThisModule()}, // already attached
        {2, OtherHandle(), TRUE, ThisModule()},                   // thread attach
        {3, OtherHandle(), TRUE, ThisModule()},                   // thread detach
        {LIB_PROCESS_DETACH, ThisModule(), TRUE, nullptr},
        {2, OtherHandle(), TRUE, nullptr},
        {LIB_PROCESS_ATTACH, OtherHandle(), TRUE, OtherHandle()},
        {LIB_PROCESS_DETACH, OtherHandle(), TRUE, nullptr},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(LibEntry(step.handle, step.reason), step.result) << step.reason;
        EXPECT_EQ(LibInstance, step.kept) << step.reason;
    }
}

TEST_F(PluginTest, StringTableTexts) {
    const struct {
        int id;
        const char* text;
    } entries[] = {{1, "FlareVane Glow"},
                   {2, "Image Filter"},
                   {3, "FlareVane Glow"},
                   {4, "Birth Glow Color"},
                   {5, "Death Glow Color"}};
    for (const auto& entry : entries) {
        const char* text = LoadResString(entry.id);
        ASSERT_NE(text, nullptr) << entry.id;
        EXPECT_STREQ(text, entry.text) << entry.id;
    }
    // The ids just outside the five entries, 0 and 6, give null rather than text.
    EXPECT_EQ(LoadResString(0), nullptr);
    EXPECT_EQ(LoadResString(6), nullptr);
}

TEST_F(PluginTest, EveryStringLoadSharesOneBuffer) {
    const char* name = GetGlowDesc()->ClassName();
    const char* category = GetGlowDesc()->Category();
    // ClassName and Category return the same buffer, so the later Category load overwrites the
    // class name. The name pointer now reads "Image Filter", and LibDescription hands back that
    // same buffer.
    EXPECT_EQ(name, category);
    EXPECT_STREQ(name, "Image Filter");
    EXPECT_EQ(LibDescription(), category);
}

TEST_F(PluginTest, AfterProcessDetachEveryTextIsNull) {
    // Detaching with this module's handle clears the kept instance, and every text lookup then
    // returns null instead of loading a string.
    ASSERT_EQ(LibEntry(ThisModule(), LIB_PROCESS_DETACH), TRUE);
    EXPECT_EQ(LibDescription(), nullptr);
    EXPECT_EQ(GetGlowDesc()->ClassName(), nullptr);
    EXPECT_EQ(GetGlowDesc()->Category(), nullptr);
    EXPECT_EQ(LoadResString(4), nullptr);
}

TEST_F(PluginTest, ExportsAnswerAsTheHostExpects) {
    EXPECT_EQ(LibNumberClasses(), 1);
    EXPECT_EQ(LibVersion(), 0x23281500u);
    EXPECT_EQ(LibClassDesc(0), GetGlowDesc());
    // Index 0 gives the same descriptor pointer on every call, while 1 and negative indices give
    // null.
    EXPECT_EQ(LibClassDesc(0), LibClassDesc(0));
    EXPECT_EQ(LibClassDesc(1), nullptr);
    EXPECT_EQ(LibClassDesc(-1), nullptr);
}

TEST_F(PluginTest, DescriptorIdentity) {
    ClassDesc& desc = *LibClassDesc(0);
    EXPECT_EQ(desc.IsPublic(), 1);
    EXPECT_EQ(desc.SuperClassID(), 0xE00u);
    EXPECT_EQ(desc.ClassID(), (ClassId{0x330760F3, 0}));
    EXPECT_EQ(desc.CreatesInteractively(), 0);
    EXPECT_EQ(desc.HasAutoCreate(), 0);
    EXPECT_EQ(desc.InterfaceCount(), 0);
}

// Plain delete is used, so the block count checked below shows whether destroying the filter
// returns its storage to the host heap.
struct FilterDeleter {
    void operator()(ImageFilter* filter) const { delete filter; }
};

TEST_F(PluginTest, CreateMakesADefaultFilterInTheHostHeap) {
    const std::size_t blocksBefore = HostHeap::LiveBlockCount();
    std::unique_ptr<ImageFilter, FilterDeleter> filter(
        static_cast<ImageFilter*>(GetGlowDesc()->Create(1)));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(HostHeap::LiveBlockCount(), blocksBefore + 1);

    std::array<std::uint8_t, GLOW_SETTINGS_SIZE> block{};
    // SaveConfigure fills the zeroed block, which must then equal the default settings byte for
    // byte.
    ASSERT_EQ(filter->SaveConfigure(block.data()), 1);
    const GlowSettings defaults = DefaultGlowSettings();
    EXPECT_EQ(std::memcmp(block.data(), &defaults, block.size()), 0);
    std::int32_t firstField = 0;
    std::memcpy(&firstField, block.data(), sizeof firstField);
    // The saved block begins with a 32-bit field equal to the filter's Version.
    EXPECT_EQ(filter->Version(), static_cast<unsigned int>(firstField));

    EXPECT_STREQ(filter->Description(), "FlareVane Glow");
    EXPECT_EQ(filter->Capability(), 6u);
    EXPECT_EQ(filter->ChannelsRequired(), 3u);
    EXPECT_EQ(filter->EvaluateConfigure(), 96u);
    EXPECT_NE(filter->AuthorName(), nullptr);
    EXPECT_NE(filter->CopyrightMessage(), nullptr);

    filter.reset();
    EXPECT_EQ(HostHeap::LiveBlockCount(), blocksBefore);
}

TEST_F(PluginTest, CreateGivesNullWhenTheHostHeapIsFull) {
    // The next host allocation fails, and Create must answer with null rather than a filter. The
    // count goes back to 0 afterwards so later tests allocate normally.
    HostHeap::FailNextAllocations(1);
    EXPECT_EQ(GetGlowDesc()->Create(0), nullptr);
    HostHeap::FailNextAllocations(0);
}

} // namespace
