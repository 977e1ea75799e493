#pragma once

// The develop record (korvi::raw::HeskAdjustValues) of the window's develop
// values: sliders, switches, curves, wheels, HSL curves and the lookup table.

#include <string>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "raw/raw_engine.h"

namespace brenlow {

// The lookup table a develop of `state` applies; empty for none.
std::string HeskLUTToApply(const HeskDevelopState& state);

// `withLUT` false leaves the table for skiabridge::camera_raw_attach_lut,
// which reads the file: the preview attaches it off the main thread.
korvi::raw::HeskAdjustValues HeskDevelopValues(const HeskDevelopState& state, int cmykDebug = 0, bool withLUT = true);

}  // namespace brenlow
