#pragma once

// The image effect suite: an effect's property and parameter sets, clips
// defined while describing and fetched while rendering, and image memory.
// A clip's image is always the whole clip image, whatever region is asked.

#include "SkiaBridge/wexoofx/openfx/ofxImageEffect.h"

namespace wexoofx {

extern const OfxImageEffectSuiteV1 image_effect_suite;

}  // namespace wexoofx
