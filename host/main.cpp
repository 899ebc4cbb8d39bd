// glowhost: a stand-in for the 3-D host application. It loads an image-filter
// plug-in the way the host does and drives it from the command line.

#include "host/command_line.h"
#include "host/commands.h"
#include "host/crash_exit.h"
#include "host/host_error.h"
#include "host/plugin_library.h"
#include "host/progress_window.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

int Run(const Command& command) {
    return std::visit(
        [](const auto& chosen) -> int {
            using Chosen = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<Chosen, HelpCommand>) {
                std::fputs(chosen.text.c_str(), stdout);
                return EXIT_OK;
            } else if constexpr (std::is_same_v<Chosen, InfoCommand>) {
                return RunInfo(chosen);
            } else if constexpr (std::is_same_v<Chosen, RenderCommand>) {
                return RunRender(chosen);
            } else if constexpr (std::is_same_v<Chosen, SettingsCommand>) {
                return RunSettings(chosen);
            } else if constexpr (std::is_same_v<Chosen, SetupCommand>) {
                return RunSetup(chosen);
            } else {
                return RunAbout(chosen);
            }
        },
        command);
}

} // namespace

int main(int argc, char** argv) {
    // Before anything runs: a crash or a console event ends glowhost with its
    // own exit code and no temporary file left, on whichever thread.
    InstallCrashExit();
    InterruptGuard::HandleConsoleEventsForTheRun();
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return Run(ParseCommandLine(args, DefaultPluginPath()));
    } catch (const HostError& error) {
        const char* hint = error.Code() == EXIT_USAGE ? " (see 'glowhost --help')" : "";
        std::fprintf(stderr, "glowhost: %s%s\n", error.what(), hint);
        return error.Code();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "glowhost: not enough memory; nothing written\n");
        return EXIT_BAD_INPUT;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "glowhost: %s\n", error.what());
        return EXIT_FAILED;
    }
}
