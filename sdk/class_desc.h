#pragma once

#include "sdk/sdk_api.h"

#include "max_heap.h"

#include <cstdint>

// A class identifier: two 32-bit words.
struct ClassId {
    std::uint32_t partA;
    std::uint32_t partB;

    friend bool operator==(const ClassId&, const ClassId&) = default;
};

using SuperClassId = std::uint32_t;

// Super class of every image filter class.
constexpr SuperClassId IMAGE_FILTER_SUPER_CLASS_ID = 0xE00;

// Frees a block of the runtime heap and clears the pointer to it.
HOSTSDK_API void zfree(void** block);

// Describes one plug-in class to the host and creates its objects. The
// virtual operations stand in the order of the host's descriptor interface.
class HOSTSDK_API ClassDesc : public MaxHeapOperators {
  public:
    ClassDesc();
    virtual ~ClassDesc();

    virtual int IsPublic() = 0;
    virtual void* Create(int loading) = 0;
    virtual int CreatesInteractively();
    virtual int HasAutoCreate();
    virtual const char* ClassName() = 0;
    virtual SuperClassId SuperClassID() = 0;
    virtual ClassId ClassID() = 0;
    virtual const char* Category() = 0;
    virtual const char* GetRsrcString(long id);
    virtual void* GetInterface(std::uint32_t id);
    virtual void* GetInterface(const char* name);
    virtual int AddInterface(std::uint32_t id, const char* name, void* object);

    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;

    int InterfaceCount() const { return interfaceCount_; }

  private:
    struct InterfaceEntry {
        std::uint32_t id;
        const char* name;
        void* object;
    };

    InterfaceEntry* interfaces_ = nullptr;
    int interfaceCount_ = 0;
};
