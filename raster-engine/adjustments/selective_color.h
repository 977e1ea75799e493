#pragma once

// Selective Color: changes the ink balance of nine colour families of an RGB
// layer. Each pixel moves by the cyan, magenta, yellow and black amounts of
// the families it belongs to, in proportion to how strongly it belongs to
// them. Cyan acts on red, magenta on green, yellow on blue, black on all
// three. One History step "Selective Color", in floats on the twins of
// 16-bit documents.

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::pixel_ops {

// Family order, read by every user of `adjust`.
enum SelectiveColorFamily : std::int32_t {
  kReds = 0,
  kYellows,
  kGreens,
  kCyans,
  kBlues,
  kMagentas,
  kWhites,
  kNeutrals,
  kBlacks,
};

struct SelectiveColorParams {
  // Per family the cyan, magenta, yellow and black amounts in percent;
  // beyond -100..100 they act as -100 or 100.
  std::int32_t adjust[9][4] = {};
  // Relative: each change scaled by the room the channel has left; else
  // Absolute.
  bool relative = false;
};

// All 36 amounts 0 (either method).
bool selective_color_is_identity(const SelectiveColorParams& params);

// Identity amounts add no step. Fails with "Selective Color is available for
// RGB documents" or the sentences of the function road.
bool selective_color(DivuzDocument& document, History& history, std::uint64_t layer_id,
                     const SelectiveColorParams& params, std::string* err = nullptr);

// How strongly the 8-bit pixel (r, g, b) belongs to `family`, on the 0..255
// scale; 0 or less means not at all.
float selective_color_family_weight(std::int32_t family, std::int32_t r, std::int32_t g, std::int32_t b);

// The 8-bit operation on n pixels of three rows in place.
void selective_color_row_u8(const SelectiveColorParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                            std::size_t n);

// The same on floats 0..1, unclamped (the 16-bit write-back clamps).
fast::ColorRowFn selective_color_float(const SelectiveColorParams& params);

}  // namespace photodoc::pixel_ops
