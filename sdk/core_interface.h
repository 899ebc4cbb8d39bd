#pragma once

#include "sdk/sdk_api.h"

#include "cstr.h"

#include <cstdint>

// Base of the interfaces that a scene effect hands out by identifier.
class EffectInterface {
  protected:
    ~EffectInterface() = default;
};

// A render effect of the scene, as the host lists them.
class SceneEffect {
  public:
    // Host flags that the effect carries.
    virtual std::uint32_t FlagWord() = 0;
    // Writes the effect's class name into `name`.
    virtual void ClassNameInto(CStr& name) = 0;
    // The interface with this identifier, or null when the effect has none.
    virtual EffectInterface* QueryInterface(std::uint32_t id) = 0;

  protected:
    ~SceneEffect() = default;
};

// The particle renderer effect: its class name, and the identifier under which
// it hands out its ILifeBuffer.
inline constexpr char RENDERER_CLASS_NAME[] = "FlareVane Renderer";
constexpr std::uint32_t LIFE_BUFFER_INTERFACE_ID = 0x3109FFFF;

// The particle renderer's per-frame particle-life buffer: one row pointer per
// frame row, one byte per pixel, 0 where no particle was drawn.
class ILifeBuffer : public EffectInterface {
  public:
    virtual unsigned char** GetLifeRows() = 0;

  protected:
    ~ILifeBuffer() = default;
};

// Our own addition, under an identifier of its own, which a renderer may or
// may not answer: the size of the rows that GetLifeRows hands out. A renderer
// that does not answer it is trusted to hand out rows as large as the frame.
constexpr std::uint32_t LIFE_BUFFER_SIZE_INTERFACE_ID = 0x46564C53; // "FVLS"

class ILifeBufferSize : public EffectInterface {
  public:
    // Returns 1 and sets both, or 0 and leaves them alone.
    virtual int GetLifeRowsSize(int& width, int& height) = 0;

  protected:
    ~ILifeBufferSize() = default;
};

// Our own addition, under an identifier of its own, which a renderer may or
// may not answer: how many threads a filter may render its frame on. A host
// that renders several frames at once shares its CPUs among them this way;
// when the renderer does not answer, a filter takes one thread per CPU that
// the process may run on.
constexpr std::uint32_t RENDER_THREADS_INTERFACE_ID = 0x46565254; // "FVRT"

class IRenderThreads : public EffectInterface {
  public:
    // The threads, the calling one included; 0 or less sets no budget.
    virtual int GetRenderThreads() = 0;

  protected:
    ~IRenderThreads() = default;
};

// The host's core interface, as far as filters use it.
class Interface {
  public:
    virtual int SceneEffectCount() = 0;
    // Effect at a 0-based index below SceneEffectCount().
    virtual SceneEffect* SceneEffectAt(int index) = 0;

  protected:
    ~Interface() = default;
};

// The host installs its core interface on the thread that calls the filter's
// Render (each thread has its own); filters reach it through
// ImageFilter::Max() on that thread.
HOSTSDK_API void SetCoreInterface(Interface* core);
HOSTSDK_API Interface* GetCoreInterface();
