#pragma once

#include "sdk/win32.h"

// After windows.h, which it builds on.
#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A COM stream in memory for an encoder to write a file into, so that the
// file's bytes reach the disk through one checked writer: the imaging
// component's own file stream does not report every failed write. Grows
// as the encoder writes; seeks back for headers as encoders do.
// Lives on the stack of the one call that encodes: its references are
// counted only to satisfy COM, and it is never freed through them.
// COM interfaces have no virtual destructor: objects end through Release,
// or, as here, by going out of scope as what they are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class MemoryStream final : public IStream {
  public:
    // `expected`: the size the file will likely have, reserved up front.
    explicit MemoryStream(std::size_t expected);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    const std::uint8_t* Data() const { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* from, ULONG size, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size,
                                         DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size,
                                           DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override;

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    ULONG references_ = 1;
};
#pragma GCC diagnostic pop
