// The four functions through which the host finds the library's classes.

#include "plugin/lib_exports.h"

#include "plugin/glow_class_desc.h"
#include "plugin/load_res_string.h"
#include "ui/resource_ids.h"

#include <cstdint>

constexpr std::uint32_t LIB_VERSION = 0x23281500;

extern "C" {

const char* LibDescription() {
    return LoadResString(IDS_LIB_DESCRIPTION);
}

int LibNumberClasses() {
    return 1;
}

ClassDesc* LibClassDesc(int index) {
    return index == 0 ? GetGlowDesc() : nullptr;
}

std::uint32_t LibVersion() {
    return LIB_VERSION;
}
}
