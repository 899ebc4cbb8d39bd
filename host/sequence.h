#pragma once

#include "host/command_line.h"
#include "host/plugin_library.h"

#include <functional>
#include <thread>

// Starts a thread that renders frames, or throws std::system_error when the
// system cannot start one, as std::jthread's constructor does. Null stands for
// std::jthread itself; a test gives its own to see a start fail.
using RendererStarter = std::jthread (*)(std::function<void()> work);

// Renders the frames of `command` (a render with --frames) with filters of
// `library`: one line per frame on stdout, then a summary. Returns the worst
// exit code of all frames (0 when every frame was done or skipped), 130 when
// Ctrl+C stopped the run. Errors that concern every frame (the settings
// block, a renderer thread that cannot start) throw HostError before any
// frame starts.
int RunSequence(const RenderCommand& command, const PluginLibrary& library,
                RendererStarter starter = nullptr);
