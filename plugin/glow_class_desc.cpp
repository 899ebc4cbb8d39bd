#include "plugin/glow_class_desc.h"

#include "core/image_filter_glow.h"
#include "plugin/load_res_string.h"
#include "plugin/render_thread_budget.h"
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
// allocator has no room. The filter renders on as many threads as the host
// allows it (render_thread_budget.h).
void* GLOWClassDesc::Create(int) {
    auto* filter = new ImageFilter_Glow();
    if (filter != nullptr) {
        glow::RenderOptions options = filter->GetRenderOptions();
        options.threads = RenderThreadsFromEnvironment();
        filter->SetRenderOptions(options);
    }
    return filter;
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
