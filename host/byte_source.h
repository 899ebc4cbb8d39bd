#pragma once

// Where the image readers take their bytes from: a file, or bytes in memory.
// Reading at an offset is all they need, which keeps the parsing of image
// files apart from the operating system's files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace imageio {

class ByteSource {
  public:
    ByteSource() = default;
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Bytes in all; 0 when it cannot be told.
    virtual std::uint64_t Size() const = 0;
    // Whether all `size` bytes at `offset` were read.
    virtual bool ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const = 0;
};

// Bytes that the caller keeps alive for as long as the source is read.
class MemoryBytes final : public ByteSource {
  public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const override {
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            return false;
        }
        if (size != 0) {
            std::memcpy(bytes, bytes_.data() + offset, size);
        }
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace imageio
