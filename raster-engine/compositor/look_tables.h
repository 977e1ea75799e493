#pragma once

// Look tables: display-profile lattices, LUTs re-expressed for the colours they
// are applied to, chains of two tables, the Color Lookup parameter block
// ("CLUT") and the cached colour filter that applies a table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/lut3d.h"

namespace photodoc {

// True when the ICC profile has an A2B1 tag that is not the same data as its
// A2B0 tag (or has A2B1 without A2B0).
bool has_distinct_a2b1(const std::uint8_t* bytes, std::size_t length);

// A `points`³ table (clamped to 2…128) taking colours of the ICC profile to
// `display_space` (sRGB when null). On failure `out` is the empty table.
bool display_profile_transform(const std::uint8_t* bytes, std::size_t length,
                               const ColorSpaceRef& display_space, int points,
                               std::string_view title, Lut3D* out, std::string* error = nullptr);

// `lut` re-expressed for colours of `target_space`, its inputs and outputs
// being colours of `lut_space`. Either space may be null (then a plain copy).
// Fails only for an unusable `lut`; conversion trouble yields the copy.
bool look_table_from_lut(const Lut3D& lut, const ColorSpaceRef& lut_space,
                         const ColorSpaceRef& target_space, Lut3D* out,
                         std::string* error = nullptr);

// One table applying `first`, then `second`.
bool chain_luts(const Lut3D& first, const Lut3D& second, Lut3D* out, std::string* error = nullptr);

// Trilinear value of a usable table at an input colour; not clamped.
std::array<float, 3> sample_lut(const Lut3D& lut, const float colour[3]);

// The "CLUT" block of a Color Lookup adjustment; empty for an unusable table.
std::vector<std::uint8_t> color_lookup_params_from_lut(const Lut3D& lut);
bool lut_from_color_lookup_params(const std::uint8_t* bytes, std::size_t length, Lut3D* out);

// The filter applying the table to premultiplied colour, from a process-wide
// cache of four; null for an unusable table.
ColorFilterRef lut_color_filter(const Lut3D& lut);

}  // namespace photodoc
