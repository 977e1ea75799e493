#pragma once

// Levels and Invert: table adjustments on the tables road, so they work in
// every mode and map the colour table of Indexed documents. 16-bit documents
// get 16-bit tables from the same formulas, so Invert is exact there too.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/adjustments/tone_tables.h"

namespace photodoc::pixel_ops {

using LevelsBand = photodoc::LevelsBand;

// Single-channel Levels as the dialog gives it.
struct LevelsParams {
  std::int32_t in_black = 0;
  std::int32_t in_white = 255;
  double gamma = 1.0;
  std::int32_t out_black = 0;
  std::int32_t out_white = 255;
  std::int32_t channel = -1;  // negative: the mode's tonal plane
};

// False for a null or invalid band, else the band's table.
bool levels_band_table(const LevelsBand* band, std::uint8_t* out);
// The tables of band Levels: bands master, red, green, blue, the master
// acting first. False, with `out` untouched, when any band is invalid.
bool levels_tables(const LevelsBand* bands, TableSet* out);

// Always a valid band: levels clamped into range, gamma x 100 rounded and
// clamped to 10..9999 (not finite: 100), gray at the input gamma maps to
// mid-output.
LevelsBand levels_band_from_params(const LevelsParams& params);
// The band's table in all three tables (identity for an invalid band).
TableSet levels_params_tables(const LevelsParams& params);

// One step "Levels" with the single-channel parameters.
bool levels_apply(DivuzDocument& document, History& history, std::uint64_t layer_id, const LevelsParams& params,
                  std::string* err = nullptr);
// One step "Levels" with the four bands of band Levels on every plane;
// false with "the Levels bands are not valid" for an invalid band.
bool levels_bands_apply(DivuzDocument& document, History& history, std::uint64_t layer_id, const LevelsBand* bands,
                        std::string* err = nullptr);
// Per-plane tables of band Levels in any mode: band 0 acts on the planes
// a composite edit reaches (every colour plane, only the first of Gray
// and Lab), band p + 1 after it on plane p. Empty where a plane stays;
// false with "the Levels bands are not valid" for an invalid band.
bool levels_plane_tables(const DivuzDocument& document, std::size_t plane_count, const std::vector<LevelsBand>& bands,
                         std::vector<std::vector<std::uint8_t>>* out, std::string* err = nullptr);
// The same for a document of `mode` (adjustment layers hold no document).
bool levels_mode_plane_tables(Mode mode, std::size_t plane_count, const std::vector<LevelsBand>& bands,
                              std::vector<std::vector<std::uint8_t>>* out, std::string* err = nullptr);
// One step "Levels" with every band of levels_plane_tables at once.
bool levels_plane_bands_apply(DivuzDocument& document, History& history, std::uint64_t layer_id,
                              const std::vector<LevelsBand>& bands, std::string* err = nullptr);
// One step "Invert": every value v becomes 255 - v (65535 - v on twins).
bool invert(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* err = nullptr);

}  // namespace photodoc::pixel_ops
