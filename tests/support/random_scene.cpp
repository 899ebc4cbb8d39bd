/*
 * Builds random glow scenes from one stream of choices, renders each through the glow filter on a
 * fake host, and compares two renders of the same scene. SceneChoices hands out 32-bit values,
 * first from caller bytes and then from a splitmix64 generator. The Pick helpers and MakeScene
 * draw from it in a fixed order, which is what lets a seed or a byte string name a scene.
 * MakeScene keeps the particles within a cost budget through SplatCost. RenderScene builds a fresh
 * frame, effect list, progress window and filter on each call, so one scene can be rendered twice
 * under different options and the results handed to CompareRenders.
 */
#include "random_scene.h"

#include "core/glow_arithmetic.h"
#include "core/image_filter_glow.h"
#include "core/render_constants.h"
#include "sdk/assert_report.h"
#include "support/fake_scene.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <sstream>
#include <string>

// The seed is multiplied and offset before the first step, so seeds 0 and 1 start from states 1
// and K + 1 rather than 0 and 1. No bytes are set, so every value comes from the generator.
SceneChoices::SceneChoices(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}

SceneChoices::SceneChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    // FNV-1a of the bytes seeds the generator that takes over once they are used up.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (std::size_t k = 0; k < size; ++k) {
        hash = (hash ^ data[k]) * 0x100000001B3u;
    }
    state_ = hash;
}

// Takes four bytes, low byte first, while at least four remain: bytes 01 02 03 04 give 0x04030201.
// One to three trailing bytes are never used as a value and count only through the seed hash.
std::uint32_t SceneChoices::Bits32() {
    if (size_ >= 4) {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k, ++data_, --size_) {
            value |= std::uint32_t{*data_} << (8 * k);
        }
        return value;
    }
    // splitmix64
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

std::uint32_t SceneChoices::Below(std::uint32_t bound) {
    // A bound of 0 returns 0 without drawing, so it does not move the stream. Otherwise the result
    // is the next value modulo bound; for example, 4000000007 with bound 10 gives 7.
    return bound == 0 ? 0 : Bits32() % bound;
}

namespace {

// Seven draws in ten give 0..12 and one gives 13..132. One gives 2000000000 or INT32_MAX. One
// gives 0 down to −9, shifted down by a further 2000000000 in one case of four, which reaches
// −2000000009.
std::int32_t PickSize(SceneChoices& c) {
    switch (c.Below(10)) {
    case 0:
        return static_cast<std::int32_t>(13 + c.Below(120));
    case 1:
        return c.OneIn(2) ? 2000000000 : std::numeric_limits<std::int32_t>::max();
    case 2:
        return -static_cast<std::int32_t>(c.Below(10)) - (c.OneIn(4) ? 2000000000 : 0);
    default:
        return static_cast<std::int32_t>(c.Below(13));
    }
}

// One draw in six takes an entry of the twelve-value table. One reinterprets 32 random bits as a
// float, so NaN, infinities and denormals can come up. The other four give 0.00..10.00 in
// hundredths: a draw of 537 gives 5.37f.
float PickStrength(SceneChoices& c) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    const float hostile[] = {0.3f,     5.0f,   10.0f,
                             1e30f,    -1e30f, -2.0f,
                             40000.0f, 1e9f,   std::numeric_limits<float>::quiet_NaN(),
                             INF,      -INF,   0.0f};
    switch (c.Below(6)) {
    case 0:
        return hostile[c.Below(std::size(hostile))];
    case 1:
        return std::bit_cast<float>(c.Bits32());
    default:
        return static_cast<float>(c.Below(1001)) / 100.0f;
    }
}

// Each outcome has one chance in five: exactly 0, exactly 1, the life value of a nonzero life
// byte, raw bits as a float, or 0.000..1.000 in thousandths.
float PickClip(SceneChoices& c) {
    switch (c.Below(5)) {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        return glow::LifeOf(static_cast<std::uint8_t>(1 + c.Below(255))); // equal clips hit it
    case 3:
        return std::bit_cast<float>(c.Bits32());
    default:
        return static_cast<float>(c.Below(1001)) / 1000.0f;
    }
}

GlowCurve PickCurve(SceneChoices& c) {
    // Starts at low 0 and high 1 with a type of 0..3. The type is drawn first because a braced
    // initializer evaluates in order. One curve in twenty gets a raw 32-bit type instead.
    GlowCurve curve{0.0f, static_cast<std::int32_t>(c.Below(4)), 1.0f};
    if (c.OneIn(20)) {
        curve.type = static_cast<std::int32_t>(c.Bits32());
    }
    // Two curves in three get drawn clips, and in a quarter of those high equals low. The rest
    // keep the full 0..1 range.
    if (!c.OneIn(3)) {
        curve.low = PickClip(c);
        curve.high = c.OneIn(4) ? curve.low : PickClip(c);
    }
    return curve;
}

// Half the channels sit at the top of the 16-bit range (65535 exactly, or 65472..65535). The other
// half are the low 16 bits of a random draw.
std::uint16_t PickChannel(SceneChoices& c) {
    switch (c.Below(4)) {
    case 0:
        return 65535;
    case 1:
        return static_cast<std::uint16_t>(65535 - c.Below(64));
    default:
        return static_cast<std::uint16_t>(c.Bits32());
    }
}

GlowSettings PickSettings(SceneChoices& c) {
    // Starts from the defaults, so any field not drawn here keeps its default. Each death size or
    // strength copies its birth value in one case of three, so constant values come up often.
    GlowSettings s = DefaultGlowSettings();
    s.birthSize = PickSize(c);
    s.deathSize = c.OneIn(3) ? s.birthSize : PickSize(c);
    s.birthStrength = PickStrength(c);
    s.deathStrength = c.OneIn(3) ? s.birthStrength : PickStrength(c);
    // The braced list draws the four channels strictly in order, so the stream stays reproducible.
    s.birthColor = {PickChannel(c), PickChannel(c), PickChannel(c), PickChannel(c)};
    s.deathColor = {PickChannel(c), PickChannel(c), PickChannel(c), PickChannel(c)};
    // Colour source: raw bits one time in ten, user four times in ten, material five times in ten.
    switch (c.Below(10)) {
    case 0:
        s.colorSource = static_cast<std::int32_t>(c.Bits32());
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        s.colorSource = COLOR_SOURCE_USER;
        break;
    default:
        s.colorSource = COLOR_SOURCE_MATERIAL;
    }
    s.sizeCurve = PickCurve(c);
    s.colorCurve = PickCurve(c);
    s.strengthCurve = PickCurve(c);
    // One setting in eight gets a channel from −20..279, which runs past both ends of a byte. The
    // rest stay 0.
    s.effectChannel = c.OneIn(8) ? static_cast<std::int32_t>(c.Below(300)) - 20 : 0;
    return s;
}

// One draw in eight gives 0..2 and one gives 41..120. The rest give 0..40, so a side never exceeds
// 120 and fits the 16-bit size that RenderScene casts it to.
int PickDimension(SceneChoices& c) {
    switch (c.Below(8)) {
    case 0:
        return static_cast<int>(c.Below(3)); // empty, or one pixel wide
    case 1:
        return static_cast<int>(41 + c.Below(80));
    default:
        return static_cast<int>(c.Below(41));
    }
}

// What one particle of this life byte costs the per-pixel path, at most.
std::int64_t SplatCost(const GlowSettings& settings, std::uint8_t lifeByte, int width, int height) {
    // Takes the radius of the shape for a black colour at this byte's life. A radius below 1 costs
    // 1. Otherwise the cost is twice the radius, clamped to each frame side, plus one. Example:
    // radius 5 on a 3 × 40 frame gives 2 × 3 × 5 + 1 = 31.
    const std::int64_t r =
        glow::DeriveSplatShape(settings, BMM_Color_64{}, glow::LifeOf(lifeByte)).radius;
    if (r < 1) {
        return 1;
    }
    return 2 * std::min<std::int64_t>(r, width) * std::min<std::int64_t>(r, height) + 1;
}

} // namespace

GlowScene MakeScene(SceneChoices& c, std::int64_t maxUpdates) {
    GlowScene scene;
    scene.settings = PickSettings(c);
    scene.width = PickDimension(c);
    scene.height = PickDimension(c);
    // Both sides come from PickDimension, so they are never negative, and the product is taken in
    // size_t.
    const auto area =
        static_cast<std::size_t>(scene.width) * static_cast<std::size_t>(scene.height);

    // One frame in four saturates: every pixel is opaque and its channels lean to full. Otherwise
    // all four channels, alpha included, are random.
    const bool saturating = c.OneIn(4);
    scene.pixels.resize(area);
    for (BMM_Color_64& pixel : scene.pixels) {
        pixel = saturating ? BMM_Color_64{PickChannel(c), PickChannel(c), PickChannel(c), 65535}
                           : BMM_Color_64{static_cast<std::uint16_t>(c.Bits32()),
                                          static_cast<std::uint16_t>(c.Bits32()),
                                          static_cast<std::uint16_t>(c.Bits32()),
                                          static_cast<std::uint16_t>(c.Bits32())};
    }

    scene.hasChannel = !c.OneIn(20);
    // Keeps the low byte of the effect channel: 260 gives 4 and −20 gives 236.
    const auto chosen = static_cast<std::uint8_t>(scene.settings.effectChannel);
    const std::uint32_t otherChannels = c.Below(4); // in quarters
    scene.channel.resize(area);
    // With otherChannels = k, each pixel takes a random byte with chance k/4; k = 0 puts the
    // chosen channel everywhere. The channel is filled, and its draws made, even when hasChannel
    // is false.
    for (std::uint8_t& value : scene.channel) {
        value = c.Below(4) < otherChannels ? static_cast<std::uint8_t>(c.Bits32()) : chosen;
    }

    // One scene in six gives the life image a size of its own, each side drawn from 0..the frame
    // side. Otherwise it matches the frame.
    scene.lifeTellsSize = c.OneIn(6);
    scene.lifeWidth = scene.lifeTellsSize
                          ? static_cast<int>(c.Below(static_cast<std::uint32_t>(scene.width) + 1))
                          : scene.width;
    scene.lifeHeight = scene.lifeTellsSize
                           ? static_cast<int>(c.Below(static_cast<std::uint32_t>(scene.height) + 1))
                           : scene.height;
    scene.life.assign(
        static_cast<std::size_t>(scene.lifeWidth) * static_cast<std::size_t>(scene.lifeHeight), 0);
    const std::uint32_t density = 1 + c.Below(100); // percent
    const bool fewLives = c.OneIn(2);
    const auto firstLife = static_cast<std::uint8_t>(1 + c.Below(255));
    std::int64_t cost = 0;
    for (int y = 0; y < scene.lifeHeight; ++y) {
        for (int x = 0; x < scene.lifeWidth; ++x) {
            const bool onEdge = x == 0 || y == 0 || x == scene.width - 1 || y == scene.height - 1;
            // A cell gets a particle when its percent draw falls below density. A border cell of
            // the frame that misses gets one more chance in three, and that extra draw is made
            // only in that case.
            if (c.Below(100) >= density && !(onEdge && c.OneIn(3))) {
                continue;
            }
            // With fewLives the bytes run from firstLife to firstLife + 2, wrapping at 256: 254
            // gives 254, 255 or 0. Byte 0 means no particle and is skipped.
            const auto lifeByte = fewLives ? static_cast<std::uint8_t>(firstLife + c.Below(3))
                                           : static_cast<std::uint8_t>(c.Bits32());
            if (lifeByte == 0) {
                continue;
            }
            const std::int64_t more =
                SplatCost(scene.settings, lifeByte, scene.width, scene.height);
            // A particle that would push the total past maxUpdates is dropped, but later cheaper
            // ones may still fit. With 90 of 100 spent, a cost of 31 is skipped and a cost of 1 is
            // kept.
            if (cost + more > maxUpdates) {
                continue;
            }
            cost += more;
            scene.life[static_cast<std::size_t>(y) * static_cast<std::size_t>(scene.lifeWidth) +
                       static_cast<std::size_t>(x)] = lifeByte;
        }
    }

    // Host behaviours are rare by design. The failing-pixels flag is drawn only when a failing row
    // is chosen, and abort and failing rows fall in 0..height, so the row count itself can be
    // chosen.
    scene.skippedRendererFirst = c.OneIn(10);
    scene.refusingRendererLast = c.OneIn(25);
    if (c.OneIn(6)) {
        scene.abortAtRow = static_cast<int>(c.Below(static_cast<std::uint32_t>(scene.height) + 1));
    }
    if (c.OneIn(6)) {
        scene.failingRow = static_cast<int>(c.Below(static_cast<std::uint32_t>(scene.height) + 1));
        scene.failingPixelsToo = c.OneIn(2);
    }
    scene.rowAllocationFails = c.OneIn(40);
    scene.noEffects = c.OneIn(40);
    scene.noSource = c.OneIn(40);
    return scene;
}

// Draws one to three threads and one of four vector units. Half the time the minimum for shared
// rows drops to 0; otherwise it keeps its default.
glow::RenderOptions MakeFastOptions(SceneChoices& c) {
    glow::RenderOptions options;
    options.path = glow::RenderPath::Fast;
    options.threads = static_cast<int>(1 + c.Below(3));
    const glow::VectorUnit units[] = {glow::VectorUnit::Best, glow::VectorUnit::Scalar,
                                      glow::VectorUnit::Sse2, glow::VectorUnit::Avx2};
    options.vectorUnit = units[c.Below(4)];
    options.minSharedRowUpdates = c.OneIn(2) ? 0 : options.minSharedRowUpdates;
    return options;
}

namespace {

// A life buffer of its own, so that each render reads the scene's bytes fresh.
class SceneLife : public LifeImage {
  public:
    // Copies the row-major life bytes at the life size, then calls TellSize only for scenes that
    // ask for it.
    explicit SceneLife(const GlowScene& scene) : LifeImage(scene.lifeWidth, scene.lifeHeight) {
        for (int y = 0; y < scene.lifeHeight; ++y) {
            for (int x = 0; x < scene.lifeWidth; ++x) {
                Set(x, y,
                    scene.life[static_cast<std::size_t>(y) *
                                   static_cast<std::size_t>(scene.lifeWidth) +
                               static_cast<std::size_t>(x)]);
            }
        }
        if (scene.lifeTellsSize) {
            TellSize();
        }
    }
};

} // namespace

// Every render gets its own bitmap, life images, effect list, window and filter, so nothing
// carries over between the two renders being compared.
SceneRender RenderScene(const GlowScene& scene, const glow::RenderOptions& options) {
    // Sides stay at most 120, so the 16-bit casts keep their values.
    Bitmap frame(static_cast<std::uint16_t>(scene.width), static_cast<std::uint16_t>(scene.height));
    PixelStorage& storage = *frame.Storage();
    for (int y = 0; y < scene.height; ++y) {
        // Row y starts at offset y × width in the row-major pixel vector.
        storage.WritePixels(0, y, scene.width,
                            scene.pixels.data() + static_cast<std::ptrdiff_t>(y) * scene.width);
    }
    if (scene.hasChannel) {
        std::uint8_t* channel = storage.AddChannel(MTL_EFFECTS_CHANNEL_ID, 0, 1);
        std::copy(scene.channel.begin(), scene.channel.end(), channel);
    }
    // Failing reads keep the storage's read contract: single-pixel reads
    // fail only in rows whose whole reads fail too, so that both render paths
    // are held to the same frame.
    if (scene.failingRow >= 0) {
        // Copies are captured by value, so the predicate does not refer to the scene. Example:
        // failingRow 3, width 10, no pixelsToo. A 10-pixel read of row 5 fails, while a 1-pixel
        // read of row 5 and any read of row 2 succeed. With width 1, every single-pixel read
        // counts as a whole-row read.
        const int failing = scene.failingRow;
        const int width = scene.width;
        const bool pixelsToo = scene.failingPixelsToo;
        storage.FailReadsWhen(
            [=](int, int y, int count) { return y >= failing && (count == width || pixelsToo); });
    }

    SceneLife life(scene);
    // Only cell 0,0 of this second life image is set. It goes to the Fog effect and to the
    // optional first renderer, so those entries carry life bytes that differ from the scene's.
    LifeImage otherLife(scene.width, scene.height);
    otherLife.Set(0, 0, 255);
    FakeCore core;
    // Effect order is the optional flagged renderer, then Fog, then the renderer holding the
    // scene's life, then an optional renderer with no life image.
    if (!scene.noEffects) {
        if (scene.skippedRendererFirst) {
            core.AddEffect(RENDERER_CLASS_NAME, &otherLife, 0x20);
        }
        core.AddEffect("Fog", &otherLife);
        core.AddEffect(RENDERER_CLASS_NAME, &life);
        if (scene.refusingRendererLast) {
            core.AddEffect(RENDERER_CLASS_NAME, nullptr);
        }
    }

    RecordingWindow window;
    window.AbortAtRow(scene.abortAtRow);
    ImageFilter_Glow filter;
    filter.Settings() = scene.settings;
    // Works on a copy, so the caller's options stay untouched. When rowAllocationFails is set,
    // every row allocation returns null.
    glow::RenderOptions withAllocator = options;
    if (scene.rowAllocationFails) {
        withAllocator.rowAllocator = [](std::size_t, std::size_t) -> void* { return nullptr; };
    }
    filter.SetRenderOptions(withAllocator);
    filter.SetSource(scene.noSource ? nullptr : &frame);

    // Cleared first, so the count belongs to this render alone.
    AssertReports::Clear();
    SceneRender render;
    render.result = filter.Render(window.Handle());
    render.assertReports = AssertReports::Count();
    render.messages = window.Messages();
    // The failing-read predicate is removed before read-back, so rows that failed during the
    // render still come back.
    storage.FailReadsWhen(nullptr);
    render.pixels.resize(scene.pixels.size());
    for (int y = 0; y < scene.height; ++y) {
        storage.ReadPixels(0, y, scene.width,
                           render.pixels.data() + static_cast<std::ptrdiff_t>(y) * scene.width);
    }
    return render;
}

// Checks in a fixed order (result, assert count, message count, each message, then pixels) and
// reports only the first difference. Both renders must come from the same scene, since the pixel
// loop runs over the reference's size.
std::string CompareRenders(const SceneRender& reference, const SceneRender& candidate) {
    std::ostringstream difference;
    if (reference.result != candidate.result) {
        difference << "result " << reference.result << " != " << candidate.result;
    } else if (reference.assertReports != candidate.assertReports) {
        difference << "assertion reports " << reference.assertReports
                   << " != " << candidate.assertReports;
    } else if (reference.messages.size() != candidate.messages.size()) {
        difference << "messages " << reference.messages.size()
                   << " != " << candidate.messages.size();
    } else {
        for (std::size_t k = 0; k < reference.messages.size(); ++k) {
            const RecordingWindow::Message& a = reference.messages[k];
            const RecordingWindow::Message& b = candidate.messages[k];
            // The abort query's lParam is the address of each pass's own flag.
            const bool lParamCounts = a.message != CHECK_ABORT_MESSAGE;
            if (a.message != b.message || a.wParam != b.wParam ||
                (lParamCounts && a.lParam != b.lParam)) {
                difference << "message " << k << " differs";
                return difference.str();
            }
        }
        // Reports the first differing pixel by its row-major index, with r, g, b and a.
        for (std::size_t k = 0; k < reference.pixels.size(); ++k) {
            const BMM_Color_64& a = reference.pixels[k];
            const BMM_Color_64& b = candidate.pixels[k];
            if (a != b) {
                difference << "pixel " << k << ": " << a.r << "," << a.g << "," << a.b << "," << a.a
                           << " != " << b.r << "," << b.g << "," << b.b << "," << b.a;
                break;
            }
        }
    }
    return difference.str();
}
