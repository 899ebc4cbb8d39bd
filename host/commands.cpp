#include "host/commands.h"

#include "core/glow_settings.h"
#include "host/atomic_file.h"
#include "host/demo_scene.h"
#include "host/dialog_host_window.h"
#include "host/frame_render.h"
#include "host/host_error.h"
#include "host/image_io.h"
#include "host/plugin_library.h"
#include "host/progress_window.h"
#include "host/sequence.h"
#include "host/settings_fields.h"

#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

const char* TextOr(const char* text, const char* fallback) {
    return text != nullptr ? text : fallback;
}

// The settings block as the plug-in saves it, read as the known layout.
GlowSettings SavedSettings(ImageFilter& filter) {
    if (filter.EvaluateConfigure() != sizeof(GlowSettings)) {
        throw HostError(EXIT_BAD_PLUGIN, "the plug-in's settings block is " +
                                             std::to_string(filter.EvaluateConfigure()) +
                                             " bytes, not " + std::to_string(sizeof(GlowSettings)));
    }
    GlowSettings settings{};
    filter.SaveConfigure(&settings);
    return settings;
}

} // namespace

int RunInfo(const InfoCommand& command) {
    const PluginLibrary library(command.plugin);
    std::printf("LibDescription: %s\n", TextOr(library.Description(), "(none)"));
    std::printf("LibVersion: %s\n", Hex(library.Version(), 8).c_str());
    const int count = library.ClassCount();
    std::printf("classes: %d\n", count);
    for (int i = 0; i < count; ++i) {
        ClassDesc* desc = library.Class(i);
        if (desc == nullptr) {
            std::printf("class %d: (none)\n", i);
            continue;
        }
        const std::string name = TextOr(desc->ClassName(), "(none)"); // shared buffer: copy first
        const std::string category = TextOr(desc->Category(), "(none)");
        const ClassId id = desc->ClassID();
        std::printf(
            "class %d: name \"%s\", category \"%s\", super class %s, class id (%s, %s), %s\n", i,
            name.c_str(), category.c_str(), Hex(desc->SuperClassID(), 4).c_str(),
            Hex(id.partA, 8).c_str(), Hex(id.partB, 8).c_str(),
            desc->IsPublic() != 0 ? "public" : "not public");
    }
    return EXIT_OK;
}

int RunRender(const RenderCommand& command) {
    const PluginLibrary library(command.plugin);
    if (!command.frames.empty()) {
        return RunSequence(command, library);
    }
    FilterPtr filter = CreateFilter(library);
    if (command.settings) {
        LoadSettingsBlock(*filter, ReadSettingsBlock(*filter, *command.settings),
                          *command.settings);
    }

    const RenderedScene scene =
        command.demo ? DrawDemoScene(command.width, command.height, command.seed, DEMO_STILL_FRAME)
                     : ReadScene(command.frame, command.life, command.mtl);
    std::optional<FrameImage> glowed;
    {
        ProgressWindow window(_isatty(_fileno(stderr)) != 0);
        const InterruptGuard guard;
        glowed = GlowScene(*filter, scene, window);
    }
    if (!glowed) {
        throw HostError(EXIT_ABORTED, "render aborted; nothing written");
    }

    // The outputs are replaced together, or none of them.
    std::vector<FileWrite> outputs =
        FrameOutputs(command.out, command.before, *glowed, scene.frame);
    if (command.writeInputs) {
        for (FileWrite& input : SceneInputFiles(*command.writeInputs, scene)) {
            outputs.push_back(std::move(input));
        }
    }
    ReplaceWithCompleteFiles(outputs);
    for (const FileWrite& output : outputs) {
        std::printf("%s\n", output.path.c_str());
    }
    return EXIT_OK;
}

int RunSettings(const SettingsCommand& command) {
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    if (command.from) {
        LoadSettingsBlock(*filter, ReadSettingsBlock(*filter, *command.from), *command.from);
    }
    GlowSettings settings = SavedSettings(*filter);

    if (!command.out) {
        for (const std::string& line : FormatSettings(settings)) {
            std::printf("%s\n", line.c_str());
        }
        return EXIT_OK;
    }
    for (const std::string& assignment : command.assignments) {
        AssignSetting(settings, assignment);
    }
    if (filter->LoadConfigure(&settings) == 0) {
        throw HostError(EXIT_BAD_INPUT,
                        "the plug-in refused the changed settings (version must stay " +
                            std::to_string(GLOW_SETTINGS_VERSION) + ")");
    }
    settings = SavedSettings(*filter);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
    WriteWholeFile(*command.out, std::vector<std::uint8_t>(bytes, bytes + sizeof settings));
    return EXIT_OK;
}

int RunSetup(const SetupCommand& command) {
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    const bool exists = GetFileAttributesA(command.settings.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        LoadSettingsBlock(*filter, ReadSettingsBlock(*filter, command.settings), command.settings);
    }
    const DialogHostWindow window("glowhost setup");
    if (filter->ShowControl(window.Handle()) == 0) {
        std::printf("cancelled; %s left as it was\n", command.settings.c_str());
        return EXIT_OK;
    }
    std::vector<std::uint8_t> block(filter->EvaluateConfigure());
    filter->SaveConfigure(block.data());
    WriteWholeFile(command.settings, block);
    std::printf("%s\n", command.settings.c_str());
    return EXIT_OK;
}

int RunAbout(const AboutCommand& command) {
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    const DialogHostWindow window("glowhost about");
    filter->ShowAbout(window.Handle());
    return EXIT_OK;
}
