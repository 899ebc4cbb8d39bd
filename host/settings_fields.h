#pragma once

#include "core/glow_settings.h"

#include <string>
#include <vector>

// The fields of a settings block by name, as `name=value` text:
//   int fields        effectChannel=3
//   float fields      birthStrength=1.5
//   colours           birthColor=R,G,B,A           (0..65535 each)
//   curves            sizeCurve=LOW,TYPE,HIGH
//   reserved          reserved=B0,B1,B2,B3         (0..255 each)

// Every field of `settings`, one `name=value` line each, in block order.
std::vector<std::string> FormatSettings(const GlowSettings& settings);

// Sets one field from `name=value`; HostError (EXIT_USAGE) for an unknown
// name or a value that does not fit the field.
void AssignSetting(GlowSettings& settings, const std::string& assignment);
