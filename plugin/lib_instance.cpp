/*
 * Keeps the module handle in LibInstance from attach to detach; an attach while one is held fails,
 * and other reasons change nothing.
 */
#include "plugin/lib_instance.h"

HINSTANCE LibInstance = nullptr;

BOOL LibEntry(HINSTANCE instance, DWORD reason) {
    switch (reason) {
    case LIB_PROCESS_ATTACH:
        if (LibInstance != nullptr) {
            return FALSE;
        }
        LibInstance = instance;
        return TRUE;
    case LIB_PROCESS_DETACH:
        LibInstance = nullptr;
        return TRUE;
    default:
        return TRUE;
    }
}
