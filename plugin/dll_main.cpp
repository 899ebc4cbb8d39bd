/*
 * Hands the loader's entry call, with its module handle and reason, to LibEntry.
 */
#include "plugin/lib_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return LibEntry(instance, reason);
}
