/*
 * Routes Hue/Saturation settings to the pixels of an RGB layer, to an Indexed document's colour
 * table or to three byte rows. All of them use the colour function from hue_saturation_fn, and
 * identity settings return before that function is built for a document edit.
 */
#include "raster-engine/adjustments/hue_saturation.h"

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

const char* const kLabel = "Hue/Saturation";

bool any_range_value(const HueSaturationParams& p) {
  for (int i = 0; i < 6; ++i)
    if (p.range_hue[i] != 0 || p.range_saturation[i] != 0 || p.range_lightness[i] != 0) return true;
  return false;
}

}  // namespace

// Colorize is never an identity, even with zeros, because it replaces the hue and saturation of
// the pixels.
bool hue_saturation_is_identity(const HueSaturationParams& params) {
  return !params.colorize && params.hue == 0 && params.saturation == 0 && params.lightness == 0 &&
         !any_range_value(params);
}

bool hue_saturation_has_band_edits(const HueSaturationParams& params) {
  return !params.colorize && any_range_value(params);
}

void hue_saturation_row_fn(const HueSaturationParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                           std::size_t n) {
  map_rgb_planes_u8(fast::hue_saturation_fn(params), r, g, b, n);
}

bool hue_saturation(DivuzDocument& document, History& history, std::uint64_t layer_id,
                    const HueSaturationParams& params, std::string* err) {
  // Comes before the mode switch, so identity settings succeed even in a mode the switch refuses.
  if (hue_saturation_is_identity(params)) return true;
  const fast::ColorRowFn floats = fast::hue_saturation_fn(params);
  switch (document.mode) {
    case Mode::RGB:
      // The RGB road receives the float function beside its byte form; the colour table below
      // takes the byte form alone.
      return apply_rgb_triple(document, history, layer_id, byte_fn_of(floats), kLabel, err, &floats);
    case Mode::Indexed:
      return apply_to_color_table(document, history, layer_id, byte_fn_of(floats), kLabel, err);
    default:
      set_error(err, "Hue/Saturation is available for RGB and Indexed documents");
      return false;
  }
}

}  // namespace photodoc::pixel_ops
