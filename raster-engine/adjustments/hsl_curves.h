#pragma once

// HSL Curves: six curves of 256 points reshape hue, saturation and
// lightness (see hsl_curves_fn.h for what each curve reads and changes).
// RGB documents only, in floats on the twins of 16-bit documents; one
// History step "HSL Curves". The display filter of an HSL Curves adjustment
// takes the same curves through hsl_curves_table (compositor/hsl_curves.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::pixel_ops {

struct HSLCurvesParams {
  // Hue shift by hue (1/256 turn), then the saturation factor by hue, the
  // lightness factor by hue, the saturation factor by lightness, the
  // saturation factor by saturation, the lightness factor by saturation;
  // contiguous, 6 x 256 floats.
  float curves[6][256];

  // The identity: no shift, every factor 1.
  HSLCurvesParams();
};

// Every shift within 0.0001 of 0 and every factor within 0.0001 of 1.
bool hsl_curves_is_identity(const HSLCurvesParams& params);

// Identity curves add no step. Fails with "HSL Curves is available for RGB
// documents" or the sentences of the function road.
bool hsl_curves(DivuzDocument& document, History& history, std::uint64_t layer_id, const HSLCurvesParams& params,
                std::string* err = nullptr);

// The 8-bit operation on n pixels of three rows in place.
void hsl_curves_row_fn(const HSLCurvesParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n);

// Full-resolution preview planes of `rect` (empty: the whole edit scope), as
// rgb_fn_preview gives them; identity curves give empty outputs. Non-RGB
// documents fail with "HSL Curves is available for RGB documents".
bool hsl_curves_preview(const DivuzDocument& document, std::uint64_t layer_id, const HSLCurvesParams& params,
                        const IRect& rect, IRect* out_rect, std::vector<Plane8>* out_planes,
                        std::optional<Plane8>* out_alpha, std::string* err = nullptr);

}  // namespace photodoc::pixel_ops
