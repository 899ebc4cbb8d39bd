#pragma once

// The Windows imaging component, and what reading and writing images share:
// COM references, text in Windows' wide form, and failures.

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <wincodec.h>

#include "host/image_failure.h"

#include <string>

namespace imageio {

// Owns one COM interface pointer.
template <typename T> class ComRef {
  public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }
    T** Out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// Fails with `message` when `result` is a failure.
void Check(HRESULT result, const std::string& message);

// COM for this thread and the imaging factory, for as long as one call needs them.
class Imaging {
  public:
    Imaging();
    ~Imaging();
    Imaging(const Imaging&) = delete;
    Imaging& operator=(const Imaging&) = delete;

    IWICImagingFactory* Factory() const { return factory_.Get(); }

  private:
    bool uninitialize_ = false;
    ComRef<IWICImagingFactory> factory_;
};

} // namespace imageio
