/*
 * Holds the working copy of the three glow curves that the editor reads and writes, indexed by
 * CURVE_SIZE, CURVE_COLOR and CURVE_STRENGTH. LoadEditCurves copies all three from the filter's
 * settings, and StoreEditCurve copies one entry back, so edits reach the settings only once
 * stored.
 */
#include "ui/edit_curves.h"

#include "core/image_filter_glow.h"

EditCurveEntry EditCurves[3];
std::int32_t EditCurveIndex = 0;

// None of these accessors checks its index, which must name one of the three entries.
std::int32_t GetEditCurveType(int index) {
    return EditCurves[index].type;
}

void SetEditCurveType(int index, std::int32_t type) {
    EditCurves[index].type = type;
}

float GetEditCurveLow(int index) {
    return EditCurves[index].low;
}

int SetEditCurveLow(int index, float value) {
    EditCurves[index].low = value;
    return 1;
}

float GetEditCurveHigh(int index) {
    return EditCurves[index].high;
}

int SetEditCurveHigh(int index, float value) {
    EditCurves[index].high = value;
    return 1;
}

namespace {

void Load(EditCurveEntry& entry, const GlowCurve& curve) {
    entry.type = curve.type;
    entry.high = curve.high;
    entry.low = curve.low;
}

void Store(GlowCurve& curve, const EditCurveEntry& entry) {
    curve.low = entry.low;
    curve.type = entry.type;
    curve.high = entry.high;
}

} // namespace

int ImageFilter_Glow::LoadEditCurves() {
    Load(EditCurves[CURVE_SIZE], settings_.sizeCurve);
    Load(EditCurves[CURVE_COLOR], settings_.colorCurve);
    Load(EditCurves[CURVE_STRENGTH], settings_.strengthCurve);
    return 1;
}

void ImageFilter_Glow::StoreEditCurve(int index) {
    switch (index) {
    case CURVE_SIZE:
        Store(settings_.sizeCurve, EditCurves[CURVE_SIZE]);
        break;
    case CURVE_COLOR:
        Store(settings_.colorCurve, EditCurves[CURVE_COLOR]);
        break;
    case CURVE_STRENGTH:
        Store(settings_.strengthCurve, EditCurves[CURVE_STRENGTH]);
        break;
    // Any other index stores nothing.
    default:
        break;
    }
}
