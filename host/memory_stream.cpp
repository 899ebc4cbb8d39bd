/*
 * Implements IStream over a growable byte vector with one shared read and write position, so an
 * encoder's output collects in memory for Data and Size to hand over afterwards. Writes past the
 * end grow the vector. Seeks may land anywhere from zero upward, even past the end. Reference
 * counts change but never free the object.
 */
#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

MemoryStream::MemoryStream(std::size_t expected) {
    bytes_.reserve(expected);
}

HRESULT MemoryStream::QueryInterface(REFIID id, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (id == IID_IUnknown || id == IID_ISequentialStream || id == IID_IStream) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef() {
    return ++references_;
}

ULONG MemoryStream::Release() {
    // Reaching zero frees nothing; the object ends with its scope.
    return --references_;
}

HRESULT MemoryStream::Read(void* into, ULONG size, ULONG* read) {
    // After a seek past the end nothing is available: with 10 bytes and position 12, nothing is
    // read and S_FALSE is returned.
    const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const auto count = static_cast<ULONG>(std::min<std::size_t>(size, available));
    if (count > 0) {
        std::memcpy(into, bytes_.data() + position_, count);
    }
    position_ += count;
    if (read != nullptr) {
        *read = count;
    }
    return count == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* from, ULONG size, ULONG* written) {
    try {
        // Growing zero-fills any gap: a 4-byte write at position 10 of a 6-byte stream leaves
        // bytes 6 to 9 zero.
        if (position_ + size > bytes_.size()) {
            bytes_.resize(position_ + size);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a full medium rather than thrown through COM.
        return STG_E_MEDIUMFULL;
    }
    if (size > 0) {
        std::memcpy(bytes_.data() + position_, from, size);
    }
    position_ += size;
    if (written != nullptr) {
        *written = size;
    }
    return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) {
        base = static_cast<LONGLONG>(position_);
    } else if (origin == STREAM_SEEK_END) {
        base = static_cast<LONGLONG>(bytes_.size());
    } else if (origin != STREAM_SEEK_SET) {
        return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + move.QuadPart;
    // Only a negative target is refused; one past the end is kept for a later write.
    if (target < 0) {
        return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<std::size_t>(target);
    if (position != nullptr) {
        position->QuadPart = static_cast<ULONGLONG>(position_);
    }
    return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
    try {
        bytes_.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
    return E_NOTIMPL;
}

HRESULT MemoryStream::Commit(DWORD) {
    return S_OK;
}

HRESULT MemoryStream::Revert() {
    return E_NOTIMPL;
}

HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
    if (stat == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_.size();
    return S_OK;
}

HRESULT MemoryStream::Clone(IStream** copy) {
    if (copy != nullptr) {
        *copy = nullptr;
    }
    return E_NOTIMPL;
}
