/*
 * Gives ClassDesc defaults for its optional host operations and a small interface table. The table
 * is a malloc-heap array of id, name and object entries that AddInterface grows one slot at a time
 * with realloc. The lookups search it linearly by id or by name, and the destructor frees it.
 */
#include "class_desc.h"

#include <cstdlib>
#include <cstring>

void zfree(void** block) {
    if (block != nullptr && *block != nullptr) {
        std::free(*block);
        *block = nullptr;
    }
}

ClassDesc::ClassDesc() = default;

ClassDesc::~ClassDesc() {
    void* table = interfaces_;
    zfree(&table);
    interfaces_ = nullptr;
}

int ClassDesc::CreatesInteractively() {
    return 0;
}

int ClassDesc::HasAutoCreate() {
    return 0;
}

const char* ClassDesc::GetRsrcString(long) {
    return nullptr;
}

void* ClassDesc::GetInterface(std::uint32_t id) {
    for (int i = 0; i < interfaceCount_; ++i) {
        if (interfaces_[i].id == id) {
            return interfaces_[i].object;
        }
    }
    return nullptr;
}

void* ClassDesc::GetInterface(const char* name) {
    // A null name matches nothing, entries without a name are skipped, and the first match wins
    // when names repeat.
    for (int i = 0; name != nullptr && i < interfaceCount_; ++i) {
        if (interfaces_[i].name != nullptr && std::strcmp(interfaces_[i].name, name) == 0) {
            return interfaces_[i].object;
        }
    }
    return nullptr;
}

int ClassDesc::AddInterface(std::uint32_t id, const char* name, void* object) {
    const auto count = static_cast<std::size_t>(interfaceCount_) + 1;
    // If realloc fails, the old table and count stay as they were and 0 is returned.
    void* grown = std::realloc(interfaces_, count * sizeof(InterfaceEntry));
    if (grown == nullptr) {
        return 0;
    }
    interfaces_ = static_cast<InterfaceEntry*>(grown);
    interfaces_[interfaceCount_] = InterfaceEntry{id, name, object};
    ++interfaceCount_;
    return 1;
}
