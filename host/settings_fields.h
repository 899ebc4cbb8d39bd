#pragma once

#include "core/glow_settings.h"

#include <string>
#include <vector>

// The fields of a settings block by name, as `name=value` text:
//   int fields        effectChannel=3
//   float fields      birthStrength=1.5            (printed in the shortest form
//                                                   that reads back to the same float)
//   colour source     colorSource=material|user    (or the stored number)
//   colours           birthColor=R,G,B,A           (0..65535 each)
//   curves            sizeCurve=LOW,SHAPE,HIGH     (SHAPE smooth|ease-out|ease-in,
//                                                   or the stored number)
//   reserved          reserved=B0,B1,B2,B3         (0..255 each)
// Names and numbers are both read; a number with a name prints as the name.

// Every field of `settings`, one `name=value` line each, in block order.
std::vector<std::string> FormatSettings(const GlowSettings& settings);

// Sets one field from `name=value`; HostError (EXIT_USAGE) for an unknown
// name or a value that does not fit the field. Values outside the setup
// dialog's ranges are stored as given: see SettingsWarnings.
void AssignSetting(GlowSettings& settings, const std::string& assignment);

// One line for each value that the setup dialog could not have set, such as
// "birthSize 150 is outside the dialog's 0..100"; empty when all are in
// range. The glow is defined for any value, but such a block is likely a typo.
std::vector<std::string> SettingsWarnings(const GlowSettings& settings);
