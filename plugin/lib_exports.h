/*
 * C linkage keeps these names unmangled for the host, matching lib_exports.cpp.
 */
#pragma once

#include "sdk/class_desc.h"

#include <cstdint>

extern "C" {
const char* LibDescription();
int LibNumberClasses();
ClassDesc* LibClassDesc(int index);
std::uint32_t LibVersion();
}
