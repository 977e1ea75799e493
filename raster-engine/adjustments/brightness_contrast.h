#pragma once

// Brightness/Contrast: one table, equal for red, green and blue, that shifts
// levels by the brightness and stretches them around a midpoint level.

#include <cstdint>
#include <string>

#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

struct BrightnessContrastParams {
  std::int32_t brightness = 0;  // level shift, used clamped to -100..100
  std::int32_t contrast = 0;    // -100..100; 100 and above: a threshold at the midpoint
  std::int32_t midpoint = -1;   // pivot level; negative: the layer's mean level
  std::int32_t channel = -1;    // negative: the mode's tonal plane
};

// One step "Brightness/Contrast"; brightness and contrast both 0 add none.
bool brightness_contrast(DivuzDocument& document, History& history, std::uint64_t layer_id,
                         const BrightnessContrastParams& params, std::string* err = nullptr);
// The tables, a negative midpoint taken as 128.
TableSet brightness_contrast_tables(const BrightnessContrastParams& params);
// The layer's mean level (only under the selection when asked), rounded and
// clamped to 0..255; -1 when it cannot be measured.
std::int32_t brightness_mean(const DivuzDocument& document, std::uint64_t layer_id, bool selection_only);

}  // namespace photodoc::pixel_ops
