#pragma once

// How a host tells the plug-in how many threads each filter may render on:
// the environment variable below, read when the host creates a filter. A host
// that runs several frames at once sets it to its CPUs shared among them; a
// host that says nothing leaves each filter one thread per CPU that the
// process may run on.
//
// The value is a whole number, digits only; above the render's thread limit
// it means the limit. Anything else counts as unset.
inline constexpr char RENDER_THREADS_VARIABLE[] = "FLAREVANE_RENDER_THREADS";

// The threads that `text` asks for, up to glow::MAX_RENDER_THREADS; 0 for
// null, empty or anything but a whole number from 1.
int ParseRenderThreads(const char* text);

// The threads that the process's environment asks for; 0 when it does not.
int RenderThreadsFromEnvironment();
