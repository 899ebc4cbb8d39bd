#include "core_interface.h"

namespace {
// Per thread: a host that renders several frames at once gives each
// rendering thread the core of its own scene.
thread_local Interface* installedCore = nullptr;
} // namespace

void SetCoreInterface(Interface* core) {
    installedCore = core;
}

Interface* GetCoreInterface() {
    return installedCore;
}
