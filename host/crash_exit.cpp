#include "host/crash_exit.h"

#include "host/atomic_file.h"
#include "host/host_error.h"

#include "sdk/win32.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <exception>

namespace {

// The thread that is ending the process; none until something crashes.
std::atomic<DWORD> crashingThread{0};

void WriteToStderr(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
              nullptr);
}

// Only calls that hold no lock the crashed code may hold: no stdio, no heap.
[[noreturn]] void EndCrashed(const char* cause) {
    const DWORD self = GetCurrentThreadId();
    DWORD none = 0;
    if (!crashingThread.compare_exchange_strong(none, self)) {
        if (none != self) {
            Sleep(INFINITE); // another thread is ending the process
        }
        // The cleanup itself crashed: end without it.
        TerminateProcess(GetCurrentProcess(), EXIT_CRASHED);
    }
    RemoveUnfinishedFilesForExit();
    WriteToStderr("glowhost: crashed (");
    WriteToStderr(cause);
    WriteToStderr("); the frames in progress are not written\n");
    // Not ExitProcess: the libraries' detach code must not run in a process
    // in this state.
    TerminateProcess(GetCurrentProcess(), EXIT_CRASHED);
    for (;;) {
        Sleep(INFINITE);
    }
}

// GCC's C++ runtime raises its exceptions with codes of this form. One that
// nothing caught must continue: the runtime then calls std::terminate.
bool IsUncaughtCxxThrow(const EXCEPTION_RECORD& record) {
    constexpr DWORD GCC_EXCEPTION_MASK = 0x20FFFFFF;
    constexpr DWORD GCC_EXCEPTION_CODE = 0x20474343; // "GCC"
    return (record.ExceptionCode & GCC_EXCEPTION_MASK) == GCC_EXCEPTION_CODE &&
           (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (IsUncaughtCxxThrow(record)) {
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    char cause[] = "exception 0x00000000";
    constexpr char HEX[] = "0123456789ABCDEF";
    const DWORD code = record.ExceptionCode;
    for (std::size_t digit = 0; digit < 8; ++digit) {
        cause[sizeof cause - 2 - digit] = HEX[(code >> (4 * digit)) & 0xF];
    }
    EndCrashed(cause);
}

void OnTerminate() {
    EndCrashed("uncaught C++ exception");
}

void OnAbort(int) {
    EndCrashed("abort");
}

} // namespace

void InstallCrashExit() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Wine asks this filter before it starts its debugger; the filter never
    // returns for a crash, so the debugger never starts.
    SetUnhandledExceptionFilter(OnUnhandledException);
    std::set_terminate(OnTerminate);
    std::signal(SIGABRT, OnAbort);
}
