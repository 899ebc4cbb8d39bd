/*
 * Apart from listing presets, each handler loads the plugin library named by its command and
 * usually creates a filter from it, then prints or writes a result and returns EXIT_OK; failures
 * leave as HostError. Render hands a frame list to RunSequence; otherwise it glows one scene under
 * a progress window and an interrupt guard, commits every output file, and only then lists their
 * paths. Settings and setup pass a GlowSettings block through the filter and read it back. The
 * block they write is what the filter holds, stored as the struct's raw bytes. Info and about only
 * show what the library and filter describe.
 */
#include "host/commands.h"

#include "core/available_cpus.h"
#include "core/glow_settings.h"
#include "host/atomic_file.h"
#include "host/demo_scene.h"
#include "host/dialog_host_window.h"
#include "host/frame_render.h"
#include "host/glow_report.h"
#include "host/host_error.h"
#include "host/image_io.h"
#include "host/plugin_library.h"
#include "host/presets.h"
#include "host/progress_window.h"
#include "host/render_settings.h"
#include "host/sequence.h"
#include "host/settings_fields.h"
#include "host/thread_budget.h"

#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The "%0*X" format zero-pads to `digits` upper-case hex digits, so Hex(0x1F, 4) gives "0x001F";
// the 16-byte buffer fits "0x", eight digits and the terminator.
std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

const char* TextOr(const char* text, const char* fallback) {
    return text != nullptr ? text : fallback;
}

// The names of the fields whose text differs between two blocks.
std::string ChangedFields(const GlowSettings& before, const GlowSettings& after) {
    // Lines are compared by position, so this relies on FormatSettings listing the fields in the
    // same order for both blocks; only the length the two lists share is compared.
    const std::vector<std::string> old = FormatSettings(before);
    const std::vector<std::string> now = FormatSettings(after);
    std::string names;
    for (std::size_t k = 0; k < old.size() && k < now.size(); ++k) {
        if (old[k] != now[k]) {
            // The name is the text before the first '=', so a line "NAME=VALUE" contributes
            // "NAME"; names after the first are joined with ", ".
            names += (names.empty() ? "" : ", ") + now[k].substr(0, now[k].find('='));
        }
    }
    return names;
}

void PrintSettings(const GlowSettings& settings) {
    for (const std::string& line : FormatSettings(settings)) {
        std::printf("%s\n", line.c_str());
    }
}

void WriteSettings(const std::string& path, const GlowSettings& settings) {
    // The file holds exactly sizeof(GlowSettings) bytes in the struct's in-memory layout, so
    // whatever reads it back must use the same layout.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
    WriteWholeFile(path, std::vector<std::uint8_t>(bytes, bytes + sizeof settings));
}

} // namespace

int RunInfo(const InfoCommand& command) {
    const PluginLibrary library(command.plugin);
    std::printf("LibDescription: %s\n", TextOr(library.Description(), "(none)"));
    std::printf("LibVersion: %s\n", Hex(library.Version(), 8).c_str());
    const int count = library.ClassCount();
    std::printf("classes: %d\n", count);
    // A null descriptor still gets its own line, so the printed indices always match the class
    // count.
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
    // A non-empty frame list means a sequence, which RunSequence handles completely, with its own
    // filters and settings.
    if (!command.frames.empty()) {
        return RunSequence(command, library);
    }
    FilterPtr filter = CreateFilter(library);
    // The filter's block with --settings applied first and --preset after it; this is also what
    // the summary below reports on.
    const GlowSettings settings = ApplySettingsOptions(*filter, command.settings, command.preset);
    if (!command.quiet) {
        WarnAboutSettings(settings);
    }

    // The demo draws its fixed still frame, DEMO_STILL_FRAME, so the same size and seed always
    // give the same picture.
    const RenderedScene scene =
        command.demo ? DrawDemoScene(command.width, command.height, command.seed, DEMO_STILL_FRAME)
                     : ReadScene(command.frame, command.life, command.mtl);
    std::optional<FrameImage> glowed;
    {
        // The window and the guard live only in this block, so both are gone before the result is
        // checked and anything is written.
        ProgressWindow window(_isatty(_fileno(stderr)) != 0);
        const InterruptGuard guard;
        glowed = GlowScene(*filter, scene, window,
                           RenderThreadsPerFilter(glow::AvailableCpuCount(), 1, command.threads));
    }
    // An empty result means the render was aborted; throwing here skips every write.
    if (!glowed) {
        throw HostError(EXIT_ABORTED, "render aborted; nothing written");
    }

    const FrameWrite write(
        FrameOutputPaths{command.out, command.before, command.glowOnly, command.writeInputs},
        std::move(*glowed), scene);
    // Every output is committed before any path is printed, so a printed path names a file that
    // has been written.
    write.Commit();
    for (const FileWrite& output : write.Files()) {
        std::printf("%s\n", output.path.c_str());
    }
    if (!command.quiet) {
        const ParticleCount particles = CountParticles(scene.life, scene.materialEffects);
        std::fprintf(stderr, "glowhost: %s\n",
                     GlowSummary(particles, settings.effectChannel).c_str());
        const std::string warning = NothingGlowedWarning(particles, settings.effectChannel);
        if (!warning.empty()) {
            std::fprintf(stderr, "glowhost: %s\n", warning.c_str());
        }
    }
    return EXIT_OK;
}

int RunSettings(const SettingsCommand& command) {
    // Listing presets needs no plugin, so the library is never loaded on this path.
    if (command.listPresets) {
        const std::vector<std::string> names = PresetNames();
        if (names.empty()) {
            throw HostError(EXIT_BAD_INPUT, "no presets beside glowhost (a folder 'presets' with "
                                            "NAME.txt files)");
        }
        for (const std::string& name : names) {
            std::printf("%s\n", name.c_str());
        }
        return EXIT_OK;
    }
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    GlowSettings settings = ApplySettingsOptions(*filter, command.from, command.preset);
    // Assignments are applied in command-line order, after the --from block and the preset.
    for (const std::string& assignment : command.assignments) {
        AssignSetting(settings, assignment);
    }
    // Loading the block into the filter and reading it back means the result shown or written is
    // the filter's own stored form, not just the raw assignments.
    LoadSettings(*filter, settings, "the changed settings");
    settings = SavedSettings(*filter);
    WarnAboutSettings(settings);
    if (command.out) {
        WriteSettings(*command.out, settings);
    } else {
        PrintSettings(settings);
    }
    return EXIT_OK;
}

int RunSetup(const SetupCommand& command) {
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    // A missing settings file is not an error: the dialog then opens on the state the new filter
    // starts with.
    const bool exists = GetFileAttributesA(command.settings.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        LoadSettingsFile(*filter, command.settings);
    }
    const GlowSettings loaded = SavedSettings(*filter);
    const DialogHostWindow window("glowhost setup");
    const bool accepted = filter->ShowControl(window.Handle()) != 0;
    // The curve editor stores its curve into the filter when it closes, so a
    // cancelled dialog can still have changed the settings: those are kept,
    // as a host keeps them.
    const GlowSettings edited = SavedSettings(*filter);
    // The blocks are compared byte for byte; field names are only worked out when something
    // differs.
    const bool differs = std::memcmp(&loaded, &edited, sizeof loaded) != 0;
    const std::string changed = differs ? ChangedFields(loaded, edited) : std::string();
    const char* path = command.settings.c_str();
    // Nothing is written only when the dialog was cancelled and the block is unchanged. An
    // accepted dialog always rewrites the file, even when no field changed.
    if (!accepted && !differs) {
        std::printf("cancelled; %s left as it was\n", path);
        return EXIT_OK;
    }
    WriteSettings(command.settings, edited);
    if (!accepted) {
        std::printf("cancelled, but the curve editor changed %s; wrote %s\n",
                    changed.empty() ? "the settings" : changed.c_str(), path);
    } else if (!differs) {
        std::printf("no field changed; wrote %s\n", path);
    } else {
        std::printf("changed %s; wrote %s\n", changed.c_str(), path);
    }
    return EXIT_OK;
}

// Shows the filter's about box, owned by a host window; nothing is read or written.
int RunAbout(const AboutCommand& command) {
    const PluginLibrary library(command.plugin);
    FilterPtr filter = CreateFilter(library);
    const DialogHostWindow window("glowhost about");
    filter->ShowAbout(window.Handle());
    return EXIT_OK;
}
