#pragma once

#include "sdk/core_interface.h"

#include <cstdint>

// Effects with this flag bit set are passed over.
constexpr std::uint32_t EFFECT_SKIP_FLAG = 0x20;

// Host channel identifier of the frame's material-effects channel.
constexpr std::uint32_t MTL_EFFECTS_CHANNEL_ID = 2;
// Channels the filter asks the host for: channel 1 and the material effects.
constexpr unsigned long GLOW_CHANNELS_REQUIRED = 0x1 | 0x2;

// Window messages to the host's progress window.
constexpr unsigned int PROGRESS_MESSAGE = 1056;    // wParam row, lParam last row
constexpr unsigned int CHECK_ABORT_MESSAGE = 1057; // lParam: address of the abort flag

// The report made when a matching effect does not hand out its life buffer.
constexpr int MISSING_LIFE_BUFFER_LINE = 987;
inline constexpr char ASSERT_SOURCE_FILE[] = "GLOW";
