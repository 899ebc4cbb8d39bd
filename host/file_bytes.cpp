/*
 * Gives the image readers random-access reads of a file through one Win32 handle opened for shared
 * reading; when the handle failed to open, Size reports 0 and every ReadAt fails.
 */
#include "host/file_bytes.h"

#include "host/imaging.h"

namespace imageio {

FileBytes::FileBytes(const std::string& path)
    : handle_(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

FileBytes::~FileBytes() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
}

std::uint64_t FileBytes::Size() const {
    LARGE_INTEGER size{};
    return handle_ != INVALID_HANDLE_VALUE && GetFileSizeEx(handle_, &size) != 0
               ? static_cast<std::uint64_t>(size.QuadPart)
               : 0;
}

bool FileBytes::ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const {
    // ReadFile takes a DWORD count, so a larger request is refused instead of being cut short.
    if (handle_ == INVALID_HANDLE_VALUE || size > MAXDWORD) {
        return false;
    }
    OVERLAPPED at{};
    // On a handle opened without overlapped I/O the OVERLAPPED offset only positions this one
    // read; a short read counts as failure.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(handle_, bytes, static_cast<DWORD>(size), &read, &at) != 0 && read == size;
}

} // namespace imageio
