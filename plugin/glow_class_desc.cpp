#include "plugin/glow_class_desc.h"

#include "core/image_filter_glow.h"
#include "plugin/load_res_string.h"
#include "ui/resource_ids.h"

namespace {
GLOWClassDesc GlowDesc;
}

GLOWClassDesc* GetGlowDesc() {
    return &GlowDesc;
}

int GLOWClassDesc::IsPublic() {
    return 1;
}

// The host owns the new filter and deletes it; null when the host's
// allocator has no room.
void* GLOWClassDesc::Create(int) {
    return new ImageFilter_Glow();
}

const char* GLOWClassDesc::ClassName() {
    return LoadResString(IDS_CLASS_NAME);
}

SuperClassId GLOWClassDesc::SuperClassID() {
    return IMAGE_FILTER_SUPER_CLASS_ID;
}

ClassId GLOWClassDesc::ClassID() {
    return GLOW_CLASS_ID;
}

const char* GLOWClassDesc::Category() {
    return LoadResString(IDS_CATEGORY);
}
