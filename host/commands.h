#pragma once

#include "host/command_line.h"

// Each returns the exit code, or throws HostError.
int RunInfo(const InfoCommand& command);
int RunRender(const RenderCommand& command);
int RunSettings(const SettingsCommand& command);
int RunSetup(const SetupCommand& command);
int RunAbout(const AboutCommand& command);
