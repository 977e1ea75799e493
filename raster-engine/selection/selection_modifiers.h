#pragma once

// Reshaping a selection: feather (a Gaussian softening of its coverage),
// border (the band around its edge, "Fringe" to the user), expand and
// contract by a width, inverse over the canvas, and moving the outline by
// whole pixels. They work on the
// selection handed in and record nothing; every one keeps `hidden`.

#include <cstdint>
#include <string>

#include "raster-engine/document/selection.h"

namespace photodoc {

// The radius in tenths of a pixel: 0 at or below 0 (and for NaN), else
// min(radius, 250) x 10 rounded half away from zero.
std::int32_t feather_tenths(float radius);

// Blurs the coverage by the quantised radius, only over the bounds grown by
// the blur's reach and cut to the canvas. A radius that quantises to 0 only
// clips and normalises. False, selection unchanged, with "feather: no
// selection" or a kernel sentence.
bool feather_selection(Selection& selection, const IRect& canvas, std::string* error, float radius);
// The fringe band of `width` around the edge. False with "border: no
// selection", "border: width must be ≥ 1" or a kernel sentence.
bool border_selection(Selection& selection, std::int32_t width, const IRect& canvas, std::string* error);
// The most pixels Expand and Contract move the edge by.
inline constexpr std::int32_t kMaxModifyWidth = 500;
// Expand (`grow`): every canvas pixel within Euclidean distance `width` of
// a selected one (coverage 128 or more) becomes fully selected. Contract:
// every pixel within `width` of an unselected canvas pixel is dropped, the
// canvas's edge counting as selected beyond it. Other pixels keep their
// coverage. False, selection unchanged, with "modify: no selection",
// "modify: width must be 1…500" or a kernel sentence.
bool modify_selection(Selection& selection, std::int32_t width, bool grow, const IRect& canvas, std::string* error);
// Everything on the canvas that was not selected. False with "inverse:
// empty canvas" or "inverse: allocation failed".
bool invert_selection(Selection& selection, const IRect& canvas, std::string* error);
// A copy moved by the offsets and cut to the canvas; `error` is never written.
Selection translate_selection(const Selection& selection, std::int32_t row_offset, std::int32_t col_offset,
                              const IRect& canvas, std::string* error);

}  // namespace photodoc
