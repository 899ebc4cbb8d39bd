/*
 * Serves a scene effect's particle-life rows as a table of row pointers into its own image,
 * answers interface queries by id, and indexes the core's effect list.
 */
#include "host/renderer_effect.h"

RendererEffect::RendererEffect(ByteImage life, int renderThreads)
    : life_(std::move(life)), renderThreads_(renderThreads) {
    // Row y starts y × width bytes into the buffer; life_ is never resized here, so the pointers
    // stay valid.
    for (int y = 0; y < life_.height; ++y) {
        rows_.push_back(life_.bytes.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(life_.width));
    }
}

EffectInterface* RendererEffect::QueryInterface(std::uint32_t id) {
    if (id == LIFE_BUFFER_INTERFACE_ID) {
        return static_cast<ILifeBuffer*>(this);
    }
    if (id == LIFE_BUFFER_SIZE_INTERFACE_ID) {
        return static_cast<ILifeBufferSize*>(this);
    }
    // This interface goes unanswered when the thread budget is 0.
    if (id == RENDER_THREADS_INTERFACE_ID && renderThreads_ > 0) {
        return static_cast<IRenderThreads*>(this);
    }
    return nullptr;
}

int RendererEffect::GetLifeRowsSize(int& width, int& height) {
    width = life_.width;
    height = life_.height;
    return 1;
}

SceneEffect* HostCore::SceneEffectAt(int index) {
    return index >= 0 && index < SceneEffectCount() ? effects_[static_cast<std::size_t>(index)]
                                                    : nullptr;
}
