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

// A settings block as read from its file, checked for size; HostError
// (EXIT_BAD_INPUT) otherwise. Read at most one byte past a block.
std::vector<std::uint8_t> ReadSettingsBlock(ImageFilter& filter, const std::string& path);
// Loads `block` into `filter`; HostError (EXIT_BAD_INPUT) when refused.
void LoadSettingsBlock(ImageFilter& filter, const std::vector<std::uint8_t>& block,
                       const std::string& path);

// The frame and its masks from their files; the masks must match the frame.
RenderedScene ReadScene(const std::string& frame, const std::string& life, const std::string& mtl);

// Glows `scene` with `filter` on the calling thread, reporting to `window`.
// The glowed frame, or nothing when the render was aborted.
std::optional<FrameImage> GlowScene(ImageFilter& filter, const RenderedScene& scene,
                                    ProgressWindow& window);

// The files of one rendered frame: the glowed frame at `out` and, with
// `before`, the frame as it was. Both images must outlive the writes.
std::vector<FileWrite> FrameOutputs(const std::string& out,
                                    const std::optional<std::string>& before,
                                    const FrameImage& glowed, const FrameImage& original);

// The demo's inputs as sample files: PREFIX.frame.tif, PREFIX.life.png and
// PREFIX.mtl.png.
std::vector<FileWrite> SceneInputFiles(const std::string& prefix, const RenderedScene& scene);
