/*
 * Converts text between the ANSI code page and wide strings, turns failed HRESULTs into failures,
 * and ties COM and the imaging factory to an Imaging object's lifetime.
 */
#include "host/imaging.h"

#include <cstddef>

namespace imageio {

std::wstring Wide(const std::string& text) {
    // Passing -1 makes the first call count the terminator; the second call fills the string, then
    // the terminator is dropped. A zero length still leaves one character to drop, so the result
    // is empty.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

void Check(HRESULT result, const std::string& message) {
    if (FAILED(result)) {
        Fail(message);
    }
}

Imaging::Imaging() {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Only a successful CoInitializeEx is balanced. S_FALSE, for a thread already initialised,
    // counts as success; a failure such as a different apartment mode does not.
    uninitialize_ = SUCCEEDED(init);
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory_.Out())),
          "the Windows imaging component is not available");
}

Imaging::~Imaging() {
    if (uninitialize_) {
        CoUninitialize();
    }
}

} // namespace imageio
