// The count of control interfaces handed out by the Get... calls and not yet
// given back through the matching Release... calls.

#include "sdk/custom_controls/controls_internal.h"

#include <atomic>

namespace hostsdk::controls {

namespace {
std::atomic<int> outstanding{0};
} // namespace

void CountInterfaceHandedOut() {
    ++outstanding;
}

void CountInterfaceGivenBack() {
    --outstanding;
}

} // namespace hostsdk::controls

int OutstandingControlInterfaces() {
    return hostsdk::controls::outstanding.load();
}
