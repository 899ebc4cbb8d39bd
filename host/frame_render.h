#pragma once

// One frame through the plug-in, the same way for a single run and for each
// frame of a sequence, so that both write the same bytes.

#include "host/atomic_file.h"
#include "host/demo_scene.h"
#include "host/plugin_library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ProgressWindow;

// The frame and its masks from their files; the masks must match the frame.
RenderedScene ReadScene(const std::string& frame, const std::string& life, const std::string& mtl);

// Glows `scene` with `filter` on the calling thread, reporting to `window`;
// the renderer allows the filter `renderThreads` threads (0: as many as the
// process has CPUs). The glowed frame, or nothing when the render was aborted.
std::optional<FrameImage> GlowScene(ImageFilter& filter, const RenderedScene& scene,
                                    ProgressWindow& window, int renderThreads);

// Where one frame's outputs go; all but `out` are optional.
struct FrameOutputPaths {
    std::string out;
    std::optional<std::string> before;
    std::optional<std::string> glowOnly;
    std::optional<std::string> writeInputs; // a prefix: .frame.tif, .life.png, .mtl.png
};

// What the glow added to each colour channel of each pixel (after minus
// before), as an image of its own for compositing the glow over another
// plate; its alpha is the largest of the four differences.
FrameImage GlowAdded(const FrameImage& after, const FrameImage& before);

// Every file that one rendered frame writes, written together as one set
// with `out` first (ReplaceWithCompleteFiles): when a write fails, none
// replaces its path; when the renames stop part way, `out` is absent. Holds
// the images the files are made of.
class FrameWrite {
  public:
    FrameWrite(const FrameOutputPaths& paths, FrameImage glowed, const RenderedScene& scene);
    FrameWrite(const FrameWrite&) = delete;
    FrameWrite& operator=(const FrameWrite&) = delete;

    // HostError (EXIT_BAD_INPUT) when a file cannot be written.
    void Commit() const { ReplaceWithCompleteFiles(files_); }
    const std::vector<FileWrite>& Files() const { return files_; }

  private:
    FrameImage glowed_;
    FrameImage added_;
    std::vector<FileWrite> files_;
};
