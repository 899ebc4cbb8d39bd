#pragma once

#include "sdk/sdk_api.h"

// The host's report of a failed check: it records the report and returns.
HOSTSDK_API void assert1(int line, const char* file);

// What tests can read back of the reports made so far.
struct AssertReport {
    int line;
    char file[32];
};

struct HOSTSDK_API AssertReports {
    static int Count();
    static AssertReport At(int index);
    static void Clear();
};
