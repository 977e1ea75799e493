/*
 * Builds brightness and contrast tables around a pivot level and applies them as one edit. The
 * pivot is settled first, from the layer's mean if none is given, and both table depths are then
 * made from it.
 */
#include "raster-engine/adjustments/brightness_contrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/adjustments/histogram.h"

namespace photodoc::pixel_ops {

TableSet brightness_contrast_tables(const BrightnessContrastParams& params) {
  std::uint8_t table[256];
  brightness_contrast_table_u8(params.midpoint < 0 ? 128 : params.midpoint, params.brightness, params.contrast,
                               table);
  return uniform_tables(table);
}

std::int32_t brightness_mean(const DivuzDocument& document, std::uint64_t layer_id, bool selection_only) {
  Histogram h;
  // An empty histogram has no meaningful mean and counts as a failure.
  if (!histogram(document, layer_id, -1, selection_only, &h) || h.total == 0) return -1;
  return static_cast<std::int32_t>(std::clamp(std::round(h.mean), 0.0, 255.0));
}

bool brightness_contrast(DivuzDocument& document, History& history, std::uint64_t layer_id,
                         const BrightnessContrastParams& params, std::string* err) {
  if (params.brightness == 0 && params.contrast == 0) return true;
  BrightnessContrastParams p = params;
  if (p.midpoint < 0) {
    // With a selection, only the selected pixels set the pivot.
    const std::int32_t mean = brightness_mean(document, layer_id, !document.selection.bounds.empty());
    p.midpoint = mean < 0 ? 128 : mean;
  }
  const std::int32_t channel = p.channel < 0 ? tonal_plane_for_mode(document.mode) : p.channel;
  std::vector<std::uint16_t> deep(kTable16Size);
  // Uses the resolved midpoint, as the 8-bit tables do; params could still hold a negative one.
  brightness_contrast_table_u16(p.midpoint, p.brightness, p.contrast, deep.data());
  return apply_tables(document, history, layer_id, brightness_contrast_tables(p), "Brightness/Contrast", err, channel,
                      false, DeepTables(deep.data()));
}

}  // namespace photodoc::pixel_ops
