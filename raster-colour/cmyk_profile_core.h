#pragma once

// The inside of a `CmykProfile`, shared by the profile code and the built-in
// profile's generator.

#include <cstdint>
#include <mutex>
#include <vector>

#include "raster-colour/cmyk_profile.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/press_model.h"

namespace photodoc::color {

// Where one plane value falls on a 17-node table axis: the lower node and a
// 12-bit weight towards the next.
struct CmykIndexEntry {
  std::int32_t cell;
  std::int32_t weight;
};

inline constexpr int kCmykTableSide = 17;
inline constexpr int kCmykTableNodes = kCmykTableSide * kCmykTableSide * kCmykTableSide * kCmykTableSide;

struct CmykProfileCore {
  // Built-in kind only; its `dot_gain` bends the index tables.
  PressModel press_model;
  // The bytes `parsed` was read from (embedded kind).
  std::vector<std::uint8_t> icc_copy;
  lcms::Profile parsed;

  // 17⁴ nodes × (R, G, B) + one trailing zero; node (c, m, y, k), c slowest,
  // coordinate i standing for the plane fraction i/16. Empty until built.
  std::vector<std::uint16_t> table;
  std::once_flag table_once;  // the one build attempt
  bool table_linear_light = true;
  CmykIndexEntry index8[256] = {};
  std::vector<CmykIndexEntry> index16;

  // Transforms of the embedded kind, made on first use.
  std::once_flag exact8_once, exact16_once, linear_once;
  lcms::Transform exact8, exact16, linear;
};

// Fills both index tables for a dot-gain factor (0: none).
void build_cmyk_index_tables(CmykProfileCore* core, double dot_gain);

// Printed inks (0..1 each, clamped, after the dot-gain curve) to linear RGB
// relative to the paper.
void press_inks_to_linear_rgb(const PressModel& model, const double cmyk[4], double rgb[3]);

std::unique_ptr<CmykProfile> make_builtin_cmyk_profile(const PressModel& model, std::vector<std::uint8_t> icc);
// Null unless the bytes parse as a CMYK profile with an A2B table.
std::unique_ptr<CmykProfile> parse_embedded_cmyk_profile(const std::vector<std::uint8_t>& icc);

}  // namespace photodoc::color
