/*
 * Carries one frame through the filter and out to disk. ReadScene loads the frame and its two
 * masks. GlowScene copies the frame into a host Bitmap, installs a HostCore that holds a
 * RendererEffect over the life mask as the core interface, runs the filter and reads the pixels
 * back. FrameWrite turns the results into the list of file writes that Commit performs.
 */
#include "host/frame_render.h"

#include "host/host_error.h"
#include "host/image_io.h"
#include "host/progress_window.h"
#include "host/renderer_effect.h"

#include <algorithm>

namespace {

// The host's bitmap of a frame, with its material-effects channel.
void FillBitmap(Bitmap& bitmap, const RenderedScene& scene) {
    const int width = scene.frame.width;
    for (int y = 0; y < scene.frame.height; ++y) {
        bitmap.PutPixels(0, y, width,
                         scene.frame.pixels.data() + std::size_t(y) * std::size_t(width));
    }
    // The material-effects mask goes into a channel of its own in the bitmap's storage, one byte
    // per pixel, in the same row-major order as the frame.
    std::uint8_t* channel = bitmap.Storage()->AddChannel(CHANNEL_ID_MTL_EFFECTS, 0, 1);
    std::copy(scene.materialEffects.bytes.begin(), scene.materialEffects.bytes.end(), channel);
}

FrameImage ReadBack(Bitmap& bitmap) {
    FrameImage image;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        bitmap.Storage()->ReadPixels(
            0, y, image.width, image.pixels.data() + std::size_t(y) * std::size_t(image.width));
    }
    return image;
}

} // namespace

RenderedScene ReadScene(const std::string& frame, const std::string& life, const std::string& mtl) {
    RenderedScene scene;
    scene.frame = ReadFrameImage(frame);
    // The masks must match the frame: one of another size is refused before
    // its pixels are decoded.
    scene.life = ReadByteImage(life, scene.frame.width, scene.frame.height);
    scene.materialEffects = ReadByteImage(mtl, scene.frame.width, scene.frame.height);
    return scene;
}

std::optional<FrameImage> GlowScene(ImageFilter& filter, const RenderedScene& scene,
                                    ProgressWindow& window, int renderThreads) {
    Bitmap frame(static_cast<std::uint16_t>(scene.frame.width),
                 static_cast<std::uint16_t>(scene.frame.height));
    FillBitmap(frame, scene);

    RendererEffect renderer(scene.life, renderThreads);
    HostCore core;
    core.AddEffect(renderer);
    // The core interface points at the local core and renderer, so it is installed only for the
    // Render call and cleared, together with the source, before they go out of scope.
    SetCoreInterface(&core);
    filter.SetSource(&frame);
    filter.Render(window.Handle());
    filter.SetSource(nullptr);
    SetCoreInterface(nullptr);
    // Abort is checked only after the cleanup, so the interface and source are reset on both
    // paths.
    if (window.Aborted()) {
        return std::nullopt;
    }
    return ReadBack(frame);
}

FrameImage GlowAdded(const FrameImage& after, const FrameImage& before) {
    FrameImage added;
    added.width = after.width;
    added.height = after.height;
    // Subtraction clamps at zero: an after value of 50000 over a before value of 40000 gives
    // 10000, while 30000 over 40000 gives 0.
    const auto minus = [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(a > b ? a - b : 0);
    };
    // Only pixels present in both images are compared; the result keeps after's width and height.
    const std::size_t pixels = std::min(after.pixels.size(), before.pixels.size());
    added.pixels.reserve(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const BMM_Color_64& a = after.pixels[i];
        const BMM_Color_64& b = before.pixels[i];
        const std::uint16_t r = minus(a.r, b.r);
        const std::uint16_t g = minus(a.g, b.g);
        const std::uint16_t bl = minus(a.b, b.b);
        // Over an opaque plate the glow adds no alpha; its own coverage is
        // its brightest channel, which keeps it a valid premultiplied layer
        // that viewers show and compositors can add or screen.
        const std::uint16_t coverage = std::max({r, g, bl, minus(a.a, b.a)});
        added.pixels.push_back(BMM_Color_64{r, g, bl, coverage});
    }
    return added;
}

FrameWrite::FrameWrite(const FrameOutputPaths& paths, FrameImage glowed, const RenderedScene& scene)
    : glowed_(std::move(glowed)) {
    // First: the file that says the frame is complete.
    files_.push_back(FrameImageWrite(paths.out, glowed_));
    if (paths.before) {
        files_.push_back(FrameImageWrite(*paths.before, scene.frame));
    }
    if (paths.glowOnly) {
        // The glow-only image and the glowed copy are kept as members because each FileWrite
        // refers to its image, and that image must outlive the write; the scene's images must
        // likewise outlive Commit.
        added_ = GlowAdded(glowed_, scene.frame);
        files_.push_back(FrameImageWrite(*paths.glowOnly, added_));
    }
    if (paths.writeInputs) {
        const std::string& prefix = *paths.writeInputs;
        files_.push_back(FrameImageWrite(prefix + ".frame.tif", scene.frame));
        files_.push_back(ByteImageWrite(prefix + ".life.png", scene.life));
        files_.push_back(ByteImageWrite(prefix + ".mtl.png", scene.materialEffects));
    }
}
