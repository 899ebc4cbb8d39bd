/*
 * Loads a plug-in library, resolves its four required exports, and creates a filter from the first
 * class whose super-class ID is the image filter's. Any failure throws HostError with
 * EXIT_BAD_PLUGIN naming the path. The module stays loaded until the PluginLibrary is destroyed.
 */
#include "host/plugin_library.h"

#include "host/host_error.h"

namespace {

template <typename Fn> Fn FindExport(HMODULE module, const char* name, const std::string& path) {
    FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) {
        throw HostError(EXIT_BAD_PLUGIN, "plug-in '" + path + "' does not export " + name);
    }
    // Converted through void* to go from FARPROC to the export's own function type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(found));
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        throw HostError(EXIT_BAD_PLUGIN, "cannot load plug-in '" + path + "'");
    }
    try {
        description_ = FindExport<LibDescriptionFn>(module_, LIB_DESCRIPTION_EXPORT, path);
        numberClasses_ = FindExport<LibNumberClassesFn>(module_, LIB_NUMBER_CLASSES_EXPORT, path);
        classDesc_ = FindExport<LibClassDescFn>(module_, LIB_CLASS_DESC_EXPORT, path);
        version_ = FindExport<LibVersionFn>(module_, LIB_VERSION_EXPORT, path);
    } catch (...) {
        FreeLibrary(module_);
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    FreeLibrary(module_);
}

FilterPtr CreateFilter(const PluginLibrary& library) {
    const int count = library.ClassCount();
    for (int i = 0; i < count; ++i) {
        ClassDesc* desc = library.Class(i);
        // Null descriptors are skipped, and the first matching class is used even when later ones
        // match.
        if (desc != nullptr && desc->SuperClassID() == IMAGE_FILTER_SUPER_CLASS_ID) {
            FilterPtr filter(static_cast<ImageFilter*>(desc->Create(0)));
            if (!filter) {
                throw HostError(EXIT_BAD_PLUGIN,
                                "plug-in '" + library.Path() + "' could not create its filter");
            }
            return filter;
        }
    }
    throw HostError(EXIT_BAD_PLUGIN, "plug-in '" + library.Path() + "' has no image filter class");
}

std::string DefaultPluginPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of("\\/");
    // The folder keeps its trailing separator; with no separator, only the file name remains.
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    return folder + "FlareVane.flt";
}
