#include "core_interface.h"

namespace {
Interface* installedCore = nullptr;
}

void SetCoreInterface(Interface* core) {
    installedCore = core;
}

Interface* GetCoreInterface() {
    return installedCore;
}
