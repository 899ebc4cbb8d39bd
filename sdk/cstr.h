#pragma once

#include "sdk/sdk_api.h"

// The host's narrow string: owns a zero-terminated copy of its text.
class HOSTSDK_API CStr {
  public:
    CStr();
    explicit CStr(const char* text);
    CStr(const CStr& other);
    ~CStr();

    CStr& operator=(const char* text);
    CStr& operator=(const CStr& other);

    // Non-zero when both texts are equal, character for character. A string
    // whose text could not be allocated holds none and equals nothing.
    int operator==(const CStr& other) const;

    const char* data() const { return text_ != nullptr ? text_ : ""; }

  private:
    void Assign(const char* text);

    char* text_;
};
