#pragma once

// Makes every crash end glowhost the same way, on whichever thread it
// happens: a fault (access violation, illegal instruction...), a C++
// exception that nothing catches, or abort. The temporary files being
// written are removed, one line on stderr says so, and the process exits with
// EXIT_CRASHED. Neither Windows' crash dialog nor Wine's debugger is started.
void InstallCrashExit();
