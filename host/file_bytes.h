#pragma once

// A file opened for reading at any offset, as the image readers read it.

#include "host/byte_source.h"

#include "sdk/win32.h"

#include <string>

namespace imageio {

class FileBytes final : public ByteSource {
  public:
    // A file that cannot be opened reads as empty: every read fails.
    explicit FileBytes(const std::string& path);
    ~FileBytes() override;

    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const override;

  private:
    HANDLE handle_;
};

} // namespace imageio
