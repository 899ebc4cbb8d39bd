#pragma once

#include "sdk/class_desc.h"

// Class identifier of FlareVane Glow.
constexpr ClassId GLOW_CLASS_ID{0x330760F3, 0};

// Describes the one filter class of the library to the host.
class GLOWClassDesc : public ClassDesc {
  public:
    int IsPublic() override;
    void* Create(int loading) override;
    const char* ClassName() override;
    SuperClassId SuperClassID() override;
    ClassId ClassID() override;
    const char* Category() override;
};

// The library's one descriptor, alive from load to unload.
GLOWClassDesc* GetGlowDesc();
