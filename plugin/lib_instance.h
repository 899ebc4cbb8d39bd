#pragma once

#include "sdk/host_window.h"

// The library's module handle: set on process attach, cleared on detach.
// Every resource of the library is loaded through it.
extern HINSTANCE LibInstance;

// Platform reasons for calling the entry point.
constexpr DWORD LIB_PROCESS_DETACH = 0;
constexpr DWORD LIB_PROCESS_ATTACH = 1;

// The entry point's work, apart from DllMain so that tests can call it with
// any reason: attach keeps the handle (refused if one is kept already),
// detach clears it, thread attach and detach change nothing.
BOOL LibEntry(HINSTANCE instance, DWORD reason);
