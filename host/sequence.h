#pragma once

#include "host/command_line.h"
#include "host/plugin_library.h"

// Renders the frames of `command` (a render with --frames) with filters of
// `library`: one line per frame on stdout, then a summary. Returns the worst
// exit code of all frames (0 when every frame was done or skipped), 130 when
// Ctrl+C stopped the run. Errors that concern every frame (the settings
// block) throw HostError before any frame starts.
int RunSequence(const RenderCommand& command, const PluginLibrary& library);

// Frames in flight when --jobs is not given, on this machine.
int DefaultSequenceJobs();
