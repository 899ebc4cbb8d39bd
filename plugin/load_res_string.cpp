/*
 * Reads string-table entries through the library's module handle into one static 256-byte buffer,
 * and returns null when the library is not attached or nothing loads.
 */
#include "plugin/load_res_string.h"

#include "plugin/lib_instance.h"

namespace {
constexpr int STRING_BUFFER_SIZE = 256;
char stringBuffer[STRING_BUFFER_SIZE];
} // namespace

const char* LoadResString(int id) {
    if (LibInstance == nullptr) {
        return nullptr;
    }
    const int loaded =
        LoadStringA(LibInstance, static_cast<UINT>(id), stringBuffer, STRING_BUFFER_SIZE);
    // LoadStringA returns the characters copied and truncates to fit the buffer, so 0 means a
    // missing or empty entry.
    return loaded > 0 ? stringBuffer : nullptr;
}
