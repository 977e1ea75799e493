#pragma once

// The 28 layer blend modes of a raster document: their keys, display titles
// and places in the blend-mode menus, their Cairo operators and the CPU kernel
// that composites a row of a layer onto the row beneath it.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/blend_mode.h"

namespace photodoc {

// One row of the blend table.
struct LayerBlendEntry {
  std::uint8_t mode;
  std::string_view key;
  // What menus and palettes show.
  std::string_view title;
  // Place in the extended blend-mode menu (1…22); 0 for the modes no menu
  // offers (dissolve, subtract, divide, darker and lighter colour, and
  // pass-through, which group menus put first).
  std::uint8_t menu_position;
  // Also in the standard menu of 16, which keeps the extended menu's order.
  bool standard_menu;
  // The Cairo operator of the same formula; OVER (ADD for linear-dodge) where
  // Cairo has none, as for dissolve and pass-through, which draw as normal.
  cairo_operator_t cairo_operator;
  // True for modes 17…26, which only our kernel computes.
  bool own_kernel;
  // The four-character key of Photoshop layer records ("mul ", "pass").
  std::string_view psd_key;
  // The composite-op of OpenRaster stacks ("svg:multiply"); empty for the
  // modes the format has no name for, which it writes as "svg:src-over".
  std::string_view ora_op;
};

// The table, indexed by mode number.
const std::array<LayerBlendEntry, kBlendModeCount>& layer_blend_table();

// Row of `mode`; 28 and above give the normal row.
const LayerBlendEntry& layer_blend_entry(int mode);

// Title of a key; "Normal" for an empty or unknown key.
std::string_view blend_title(std::string_view key);

// Mode number of a layer-model key ("multiply", "pass-through", ...), compared
// exactly; false for an empty or unknown key.
bool blend_mode_from_key(std::string_view key, std::uint8_t* mode);

// Mode number of a four-character Photoshop key, compared exactly; false for
// any other text.
bool blend_mode_from_psd_key(std::string_view key, std::uint8_t* mode);

// Mode number of an OpenRaster composite-op, compared exactly; false for any
// other text. "svg:add", which some writers use, reads as linear-dodge.
bool blend_mode_from_ora_op(std::string_view op, std::uint8_t* mode);

// OVER for every number outside 2…18; the table's operator otherwise.
cairo_operator_t cairo_operator_for(int mode);

// Blend If (the layer's BlendIf record): the layer shows only where a channel
// of its own colour (ranges 0…3) and of the colour beneath it (ranges 4…7)
// lies between the stops lowA, lowB, highA, highB; between A and B the layer
// fades. The channel is 1 red, 2 green, 3 blue, anything else grey.

// Stops 0, 0, 255, 255: the whole range, every pixel fully covered.
bool blend_if_is_whole_range(const std::uint8_t* stops);

// Coverage 0…1 of a channel value v (0…255) against four stops.
float blend_if_coverage(float v, const std::uint8_t* stops);

// The blend-if channel value (0…255) of a straight colour (0…1 each).
float blend_if_value(int channel, float r, float g, float b);

// Composites `count` premultiplied source pixels onto `dst` in `mode`: the
// source is scaled by `opacity` (0…1) and by `coverage` (one byte a pixel, null
// for full coverage), then blended with source-over alpha. With `blend_if`,
// its ranges that are not the whole range also apply.
void blend_span(int mode, const Argb32* src, const std::uint8_t* coverage, float opacity,
                const BlendIf* blend_if, Argb32* dst, int count);

// The same blend at any precision: `count` straight RGBA pixels (floats 0…1,
// interleaved) composited onto a straight RGBA backdrop in `mode`, each
// source alpha scaled by its `strength` (opacity × coverage; null for 1).
// Pixels the source does not reach keep their backdrop.
void blend_span_straight(int mode, const float* src, const float* strength, float* dst, int count);

// Source-atop, for a layer clipped to the one beneath: the source, scaled by
// `opacity` and `coverage`, lands only where `dst` has alpha, which stays.
void atop_span(const Argb32* src, const std::uint8_t* coverage, float opacity, Argb32* dst,
               int count);

}  // namespace photodoc
