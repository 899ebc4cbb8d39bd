#include "cstr.h"

#include "max_heap.h"

#include <cstring>

namespace {
char* CopyOf(const char* text) {
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(HostHeap::Allocate(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}
} // namespace

CStr::CStr() : text_(CopyOf("")) {}

CStr::CStr(const char* text) : text_(CopyOf(text != nullptr ? text : "")) {}

CStr::CStr(const CStr& other) : text_(CopyOf(other.data())) {}

CStr::~CStr() {
    HostHeap::Free(text_);
}

CStr& CStr::operator=(const char* text) {
    Assign(text);
    return *this;
}

CStr& CStr::operator=(const CStr& other) {
    if (this != &other) {
        Assign(other.data());
    }
    return *this;
}

int CStr::operator==(const CStr& other) const {
    if (text_ == nullptr || other.text_ == nullptr) {
        return 0; // a text that could not be kept equals none
    }
    return std::strcmp(text_, other.text_) == 0 ? 1 : 0;
}

// Without memory for the new text the old one is dropped too: the string then
// holds no text, which compares equal to nothing, so it cannot pass for
// what it held before.
void CStr::Assign(const char* text) {
    char* copy = CopyOf(text != nullptr ? text : "");
    HostHeap::Free(text_);
    text_ = copy;
}
