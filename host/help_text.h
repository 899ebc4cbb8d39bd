#pragma once

#include <string>

// What `glowhost --help` and `glowhost COMMAND --help` print.
std::string GeneralHelp();
// The help of one command, with all its options; empty for an unknown one.
std::string CommandHelp(const std::string& command);
