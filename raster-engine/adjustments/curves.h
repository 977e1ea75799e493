#pragma once

// Curves: tone curves through control points, a master curve and one curve
// per plane, each made a table by monotone cubic interpolation; a plane's
// curve acts after the master.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/adjustments/tone_tables.h"

namespace photodoc::pixel_ops {

struct CurvePoint {
  std::int32_t input = 0;   // 0..255
  std::int32_t output = 0;  // 0..255
};

// Points in any order; fewer than two distinct inputs stand for the identity.
using Curve = std::vector<CurvePoint>;

// Band 0 is the master curve, band p + 1 the curve of plane p (RGB: red,
// green, blue; CMYK: cyan, magenta, yellow, black). Missing bands are the
// identity.
using CurveBands = std::vector<Curve>;

// The curve's table: points clamped to 0..255, sorted by input (stable),
// equal inputs merged into the last of them, then a Fritsch-Carlson
// monotone cubic through them, flat beyond the end points.
void curve_table_from_points(const Curve& curve, std::uint8_t* table);
// The same curve sampled at every 16-bit level (input v at v / 257).
void curve_table_u16_from_points(const Curve& curve, std::uint16_t* table);

// The tables of bands 0 to 3: red[master[i]], ... for RGB and Indexed, the
// master table three times in the other modes.
TableSet curves_tables(const CurveBands& bands, Mode mode);
TableSet16 curves_tables_u16(const CurveBands& bands, Mode mode);

// Per-plane tables: empty where a plane stays as it is, else 256 bytes.
bool curves_preview_tables(DivuzDocument& document, std::uint64_t layer_id, const CurveBands& bands,
                           std::vector<std::vector<std::uint8_t>>* out, std::string* err = nullptr);
// The same for a layer of `plane_count` planes in a document of `mode`
// (adjustment layers hold no document).
void curves_mode_plane_tables(Mode mode, std::size_t plane_count, const CurveBands& bands,
                              std::vector<std::vector<std::uint8_t>>* out);

// One step `label` that maps plane p through tables[p] (256 bytes; empty
// leaves the plane), inside the selection; `deep_table` gives plane p's
// 16-bit table for documents with 16-bit twins. Nothing changed adds no
// step; two planes of a Bitmap fail with label + ": Bitmap has one plane".
bool plane_tables_apply(DivuzDocument& document, History& history, std::uint64_t layer_id,
                        const std::vector<std::vector<std::uint8_t>>& tables,
                        const std::function<std::vector<std::uint16_t>(std::size_t)>& deep_table, const char* label,
                        std::string* err = nullptr);

// One step "Curves". Bands that all reduce to the identity add none. Fails
// with the road's sentences or "Curves: Bitmap has one plane".
bool curves(DivuzDocument& document, History& history, std::uint64_t layer_id, const CurveBands& bands,
            std::string* err = nullptr);

}  // namespace photodoc::pixel_ops
