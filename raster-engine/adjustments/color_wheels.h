#pragma once

// Color Wheels: a colour grade in two stages. The tonal stage gives red,
// green and blue each a tone curve built from four wheels (shadows,
// midtones, highlights, global: colour offset, luminance offset, exposure),
// temperature and tint, a black offset and a contrast around a pivot, as
// three 256-entry tables. The chroma stage scales saturation by luminance
// range, then rotates hue and scales saturation globally with one 3 x 3
// matrix. RGB layers and Indexed colour tables get both stages; Bitmap,
// Grayscale and Multichannel layers the tonal stage only; one History step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

// 29 numbers in the order of the palette's value list. Wheel 0 is weighted
// by the shadows, 1 by the midtones, 2 by the highlights; 3 (global) acts
// everywhere. Each value is used clamped to the range noted.
struct ColorWheelsParams {
  double x[4] = {};                      // -1..1, towards blue (positive) or green
  double y[4] = {};                      // -1..1, towards red
  double luma[4] = {};                   // -2..2, luminance offset
  double exp[4] = {};                    // -4..4 stops
  double sat[4] = {1, 1, 1, 1};          // 0..4, 1 unchanged
  double range[3] = {0.15, 0.15, 0.15};  // 0.05..0.45: [0] shadows split, [2] highlights split; [1] unused
  double temp = 0;                       // -100..100, red against blue
  double tint = 0;                       // -100..100, green
  double hue = 0;                        // -180..180 degrees
  double contrast = 1;                   // 0.25..4
  double pivot = 0.5;                    // 0..1
  double black_ofs = 0;                  // -1..1
};
static_assert(sizeof(ColorWheelsParams) == 29 * sizeof(double));

// The grade as one step labelled `label` ("Color Wheels" when null); an
// identity grade adds none in any mode. CMYK and Lab fail with "Color Wheels
// is available for RGB, Grayscale, Indexed and Multichannel documents".
bool color_wheels(DivuzDocument& document, History& history, std::uint64_t layer_id, const ColorWheelsParams& params,
                  std::string* err = nullptr, const char* label = nullptr);

// The RGB offset of each wheel.
void color_wheels_offsets(const ColorWheelsParams& params, double out[4][3]);
// The tone curve of `channel` (0 red, 1 green, 2 blue) at level v, in 0..1.
double color_wheels_channel_value(const ColorWheelsParams& params, const double offsets[4][3], std::int32_t channel,
                                  double v);
// The tonal stage as three tables.
TableSet color_wheels_lut(const ColorWheelsParams& params);
// Hue rotation after the global saturation, row-major.
void color_wheels_chroma_matrix(const ColorWheelsParams& params, float out[9]);
// Every saturation exactly 1 and hue exactly 0.
bool color_wheels_chroma_is_identity(const ColorWheelsParams& params);
// Identity tables and an identity chroma stage: nothing changes.
bool color_wheels_grade_is_identity(const ColorWheelsParams& params);

// The whole grade on n pixels of three 8-bit rows in place.
void color_wheels_row_fn(const ColorWheelsParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                         std::size_t n);
// color_wheels_row_fn with its tables and factors made once here, for
// calls over many rows (copies share them).
fast::ByteRowFn color_wheels_byte_fn(const ColorWheelsParams& params);
// The whole grade on floats 0..1, through 16-bit tone tables built here.
fast::ColorRowFn color_wheels_float(const ColorWheelsParams& params);

}  // namespace photodoc::pixel_ops
