#pragma once

#include "sdk/class_desc.h"
#include "sdk/image_filter.h"
#include "sdk/plugin_exports.h"

#include <memory>
#include <string>

// A plug-in library loaded by path, reached only through its four exports.
class PluginLibrary {
  public:
    // Loads the library and finds its exports; HostError (EXIT_BAD_PLUGIN)
    // when it does not load or lacks one.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const char* Description() const { return description_(); }
    std::uint32_t Version() const { return version_(); }
    int ClassCount() const { return numberClasses_(); }
    ClassDesc* Class(int index) const { return classDesc_(index); }

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    HMODULE module_ = nullptr;
    LibDescriptionFn description_ = nullptr;
    LibNumberClassesFn numberClasses_ = nullptr;
    LibClassDescFn classDesc_ = nullptr;
    LibVersionFn version_ = nullptr;
};

// Deletes a filter the way the host owns it: through its virtual destructor.
struct FilterDeleter {
    void operator()(ImageFilter* filter) const { delete filter; }
};
using FilterPtr = std::unique_ptr<ImageFilter, FilterDeleter>;

// A new filter of the library's first image-filter class; HostError
// (EXIT_BAD_PLUGIN) when the library has none or creation fails.
FilterPtr CreateFilter(const PluginLibrary& library);

// The FlareVane.flt beside the running program.
std::string DefaultPluginPath();
