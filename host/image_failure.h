#pragma once

// How the image readers and writers fail: HostError with EXIT_BAD_INPUT, its
// message the one line that glowhost prints.

#include "host/host_error.h"

#include <string>

namespace imageio {

[[noreturn]] inline void Fail(const std::string& message) {
    throw HostError(EXIT_BAD_INPUT, message);
}

} // namespace imageio
