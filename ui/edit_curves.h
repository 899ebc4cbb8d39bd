#pragma once

#include <cstdint>

// The dialogs' working copy of the three curves of the settings, indexed like
// the curves of GlowSettings (CURVE_SIZE, CURVE_COLOR, CURVE_STRENGTH). The
// setup dialog loads it when it opens; the curve editor edits one entry and
// stores it back into the settings when it closes. Module-wide and unlocked:
// one setup dialog at a time.
struct EditCurveEntry {
    std::int32_t type;
    float high;
    float low;
};

extern EditCurveEntry EditCurves[3];

// The entry that the curve editor edits and its graph shows.
extern std::int32_t EditCurveIndex;

// Accessors; callers pass indices 0, 1 or 2 only.
std::int32_t GetEditCurveType(int index);
void SetEditCurveType(int index, std::int32_t type);
float GetEditCurveLow(int index);
int SetEditCurveLow(int index, float value);
float GetEditCurveHigh(int index);
int SetEditCurveHigh(int index, float value);
