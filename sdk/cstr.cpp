#include "cstr.h"

#include <cstdlib>
#include <cstring>

namespace {
char* CopyOf(const char* text) {
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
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
    std::free(text_);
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
    return std::strcmp(data(), other.data()) == 0 ? 1 : 0;
}

void CStr::Assign(const char* text) {
    char* copy = CopyOf(text != nullptr ? text : "");
    if (copy != nullptr) {
        std::free(text_);
        text_ = copy;
    }
}
