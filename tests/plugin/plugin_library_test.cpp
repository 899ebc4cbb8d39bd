// FlareVane.flt as the host sees it: loaded by path, reached only through its
// exports, its descriptor and the filter's virtual operations.

#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "sdk/max_heap.h"
#include "sdk/plugin_exports.h"
#include "support/fake_scene.h"
#include "support/recording_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string BesideThisProgram(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // find_last_of gives npos when the path has no separator, and npos + 1 wraps to 0. The whole
    // path is then erased and only the bare name is returned.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

class LoadedPlugin : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The library is loaded once for the whole suite. If loading fails, library_ stays null
        // and each test's SetUp stops it with an assertion.
        library_ = LoadLibraryA(BesideThisProgram("FlareVane.flt").c_str());
    }
    static void TearDownTestSuite() { FreeLibrary(library_); }

    void SetUp() override { ASSERT_NE(library_, nullptr) << "FlareVane.flt did not load"; }

    template <typename Fn> Fn Export(const char* name) {
        // GetProcAddress returns null for a missing name, and the casts pass that null through.
        // Calling the result therefore relies on the export existing, which
        // ExportsTheFourFunctionsByUndecoratedNames checks.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
    }

    ClassDesc* Descriptor() { return Export<LibClassDescFn>(LIB_CLASS_DESC_EXPORT)(0); }

    static HMODULE library_;
};

HMODULE LoadedPlugin::library_ = nullptr;

TEST_F(LoadedPlugin, ExportsTheFourFunctionsByUndecoratedNames) {
    for (const char* name : {LIB_DESCRIPTION_EXPORT, LIB_NUMBER_CLASSES_EXPORT,
                             LIB_CLASS_DESC_EXPORT, LIB_VERSION_EXPORT}) {
        EXPECT_NE(GetProcAddress(library_, name), nullptr) << name;
    }
    // Neither the mangled form of the descriptor function nor the internal string loader may be
    // exported; the host finds only the undecorated names.
    EXPECT_EQ(GetProcAddress(library_, "_Z13LibClassDesci"), nullptr);
    EXPECT_EQ(GetProcAddress(library_, "LoadResString"), nullptr);
}

TEST_F(LoadedPlugin, AnswersTheHostsFirstQuestions) {
    EXPECT_STREQ(Export<LibDescriptionFn>(LIB_DESCRIPTION_EXPORT)(), "FlareVane Glow");
    EXPECT_EQ(Export<LibVersionFn>(LIB_VERSION_EXPORT)(), 0x23281500u);
    EXPECT_EQ(Export<LibNumberClassesFn>(LIB_NUMBER_CLASSES_EXPORT)(), 1);
    EXPECT_EQ(Export<LibClassDescFn>(LIB_CLASS_DESC_EXPORT)(1), nullptr);

    ClassDesc* desc = Descriptor();
    ASSERT_NE(desc, nullptr);
    const char* name = desc->ClassName();
    EXPECT_STREQ(name, "FlareVane Glow");
    // The name was compared before this call, while the shared buffer still held the class name.
    // Category reloads into the same buffer, so name and category are one pointer and both now
    // read "Image Filter".
    const char* category = desc->Category();
    EXPECT_EQ(name, category);
    EXPECT_STREQ(category, "Image Filter");
    EXPECT_EQ(desc->SuperClassID(), 0xE00u);
    EXPECT_EQ(desc->ClassID(), (ClassId{0x330760F3, 0}));
}

TEST_F(LoadedPlugin, RendersExactlyAsTheCoreDoes) {
    constexpr std::uint16_t W = 40;
    constexpr std::uint16_t H = 30;
    LifeImage life(W, H);
    for (int k = 0; k < 25; ++k) {
        // Twenty-five scattered lit points get levels 3, 13, ... 243. For example, k = 24 lands at
        // (168 % 40, 264 % 30) = (8, 24) with level 243.
        life.Set((k * 7) % W, (k * 11) % H, static_cast<std::uint8_t>(10 * k + 3));
    }
    FakeCore core;
    core.AddEffect(RENDERER_CLASS_NAME, &life);

    GlowSettings settings = DefaultGlowSettings();
    // Non-default sizes, strength and a user colour mean both renders run the same changed
    // settings, not only the defaults.
    settings.birthSize = 9;
    settings.deathSize = 2;
    settings.birthStrength = 3.0f;
    settings.colorSource = COLOR_SOURCE_USER;
    settings.birthColor = BMM_Color_64{65535, 30000, 1000, 65535};

    const auto renderWith = [&](ImageFilter& filter) {
        Bitmap frame(W, H);
        frame.Storage()->AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // A gradient runs from 0 at the top left up to 300 * 39 + 100 * 29 = 14600 at the
                // bottom right, well inside 16 bits.
                const auto level = static_cast<std::uint16_t>(300 * x + 100 * y);
                const BMM_Color_64 pixel{level, level, level, 65535};
                frame.PutPixels(x, y, 1, &pixel);
            }
        }
        EXPECT_EQ(filter.LoadConfigure(&settings), 1);
        filter.SetSource(&frame);
        RecordingWindow window;
        EXPECT_EQ(filter.Render(window.Handle()), 1);
        // Two messages a row, so 60 for the 30 rows of this frame.
        EXPECT_EQ(window.Messages().size(), 2u * H);
        std::vector<BMM_Color_64> pixels(std::size_t{W} * H);
        for (int y = 0; y < H; ++y) {
            frame.Storage()->ReadPixels(0, y, W, pixels.data() + std::size_t(y) * W);
        }
        return pixels;
    };

    const std::size_t blocksBefore = HostHeap::LiveBlockCount();
    auto* loaded = static_cast<ImageFilter*>(Descriptor()->Create(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(HostHeap::LiveBlockCount(), blocksBefore + 1); // the host's allocator
    const std::vector<BMM_Color_64> throughPlugin = renderWith(*loaded);
    // Deleting across the module boundary must return the block, so the count falls back to its
    // value before Create.
    delete loaded;
    EXPECT_EQ(HostHeap::LiveBlockCount(), blocksBefore);

    ImageFilter_Glow linked;
    EXPECT_EQ(throughPlugin, renderWith(linked));
    // Frames whose pixels all equal the first would match trivially, so the result must vary
    // across the frame.
    EXPECT_NE(throughPlugin, std::vector<BMM_Color_64>(throughPlugin.size(), throughPlugin[0]));
}

} // namespace
