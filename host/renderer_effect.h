#pragma once

#include "host/images.h"
#include "sdk/core_interface.h"

#include <cstdint>
#include <vector>

// The stand-in "FlareVane Renderer" scene effect: hands out the particle-life
// rows of the frame it has drawn, and the threads that the filter may render
// it on (0: no budget; the interface is then not answered).
class RendererEffect : public SceneEffect,
                       public ILifeBuffer,
                       public ILifeBufferSize,
                       public IRenderThreads {
  public:
    RendererEffect(ByteImage life, int renderThreads);
    virtual ~RendererEffect() = default;
    RendererEffect(const RendererEffect&) = delete;
    RendererEffect& operator=(const RendererEffect&) = delete;

    std::uint32_t FlagWord() override { return 0; }
    void ClassNameInto(CStr& name) override { name = RENDERER_CLASS_NAME; }
    EffectInterface* QueryInterface(std::uint32_t id) override;

    unsigned char** GetLifeRows() override { return rows_.data(); }
    int GetLifeRowsSize(int& width, int& height) override;
    int GetRenderThreads() override { return renderThreads_; }

  private:
    ByteImage life_;
    int renderThreads_;
    std::vector<unsigned char*> rows_;
};

// The host's core interface: the scene's effects, in order.
class HostCore : public Interface {
  public:
    HostCore() = default;
    virtual ~HostCore() = default;
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    void AddEffect(SceneEffect& effect) { effects_.push_back(&effect); }

    int SceneEffectCount() override { return static_cast<int>(effects_.size()); }
    SceneEffect* SceneEffectAt(int index) override;

  private:
    std::vector<SceneEffect*> effects_;
};
