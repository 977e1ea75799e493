/*
 * Builds lookup tables for Levels and Invert and hands them, with a step name, to the shared table
 * appliers. Dialog parameters become a band, the band becomes an 8-bit and a 16-bit table, and
 * both travel in the same call. Where planes have bands of their own, band 0 is composed with the
 * plane's band, and the 16-bit tables are supplied through a callback. Bands given by the caller
 * are validated before anything is applied.
 */
#include "raster-engine/adjustments/levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

bool levels_band_table(const LevelsBand* band, std::uint8_t* out) {
  return band != nullptr && levels_table_u8(*band, out);
}

bool levels_tables(const LevelsBand* bands, TableSet* out) { return levels_band_tables_u8(bands, 4, out); }

LevelsBand levels_band_from_params(const LevelsParams& p) {
  LevelsBand band;
  // A NaN or infinite gamma turns into 100 here, and the clamp runs while the value is still a
  // double, so the integer cast cannot go out of range.
  const double scaled = std::isfinite(p.gamma) ? std::round(p.gamma * 100.0) : 100.0;
  band.gamma_x100 = static_cast<std::int32_t>(std::clamp(scaled, 10.0, 9999.0));
  // Stopping at 253 leaves room for a white of at least black + 2, and so for a gray strictly
  // between them: black 253 gives white 255 and gray 254.
  band.black = std::clamp(p.in_black, 0, 253);
  band.white = p.in_white < band.black + 2 ? band.black + 2 : std::min(p.in_white, 255);
  // Gray is the input that the gamma curve sends to one half, which lies 0.5^gamma of the way from
  // black to white. Over 0..255, gamma 1.0 gives 127.5, rounded to 128, and gamma 2.0 gives 63.75,
  // rounded to 64.
  const double h = std::round(std::exp2(-band.gamma_x100 / 100.0) * (band.white - band.black));
  // Extreme gammas would land on an end point: gamma 0.1 over 100..102 gives h = 2, which is white
  // itself, so gray is held at 101.
  band.gray = h < 1 ? band.black + 1 : std::min(band.white - 1, band.black + static_cast<std::int32_t>(h));
  band.low = std::clamp(p.out_black, 0, 255);
  // A reversed output range collapses onto low: out_black 200 with out_white 100 yields 200 for
  // both.
  band.high = std::min(std::max(p.out_white, band.low), 255);
  return band;
}

TableSet levels_params_tables(const LevelsParams& params) {
  std::uint8_t table[256];
  if (!levels_table_u8(levels_band_from_params(params), table)) identity_table_u8(table);
  return uniform_tables(table);
}

bool levels_apply(DivuzDocument& document, History& history, std::uint64_t layer_id, const LevelsParams& params,
                  std::string* err) {
  const std::int32_t channel = params.channel < 0 ? tonal_plane_for_mode(document.mode) : params.channel;
  std::vector<std::uint16_t> deep(kTable16Size);
  // If the band is refused, empty DeepTables are passed instead of a half-made table.
  const bool have_deep = levels_table_u16(levels_band_from_params(params), deep.data());
  return apply_tables(document, history, layer_id, levels_params_tables(params), "Levels", err, channel, false,
                      have_deep ? DeepTables(deep.data()) : DeepTables());
}

bool levels_bands_apply(DivuzDocument& document, History& history, std::uint64_t layer_id, const LevelsBand* bands,
                        std::string* err) {
  TableSet tables;
  // Building the 8-bit tables doubles as the validity check, so it comes before the 16-bit build,
  // which reports no verdict here.
  if (!levels_tables(bands, &tables)) {
    set_error(err, "the Levels bands are not valid");
    return false;
  }
  const TableSet16 deep = levels_band_tables_u16(bands, 4);
  return apply_tables(document, history, layer_id, tables, "Levels", err, -1, false, DeepTables(deep));
}

namespace {

// On a Lab document band 0 changes plane 0 and leaves planes 1 and 2 alone; on RGB it changes all
// three.
bool composite_reaches(Mode mode, std::size_t plane) {
  return plane == 0 || !(mode == Mode::Bitmap || mode == Mode::Grayscale || mode == Mode::Lab);
}

// The probe table is thrown away, as only the verdict counts. An empty list passes.
bool bands_valid(const std::vector<LevelsBand>& bands) {
  std::uint8_t probe[256];
  for (const LevelsBand& band : bands)
    if (!levels_table_u8(band, probe)) return false;
  return true;
}

// Plane p's table: band 0 where it reaches the plane, then band p + 1.
template <typename T>
std::vector<T> levels_plane_table(Mode mode, std::size_t plane, const std::vector<LevelsBand>& bands, std::size_t size,
                           bool (*make)(const LevelsBand&, T*)) {
  std::vector<T> table(size);
  // Starting from the identity lets a missing band change nothing.
  for (std::size_t v = 0; v < size; ++v) table[v] = static_cast<T>(v);
  std::vector<T> band(size);
  if (!bands.empty() && composite_reaches(mode, plane) && make(bands[0], band.data()))
    for (T& v : table) v = band[v];
  // Lookups are chained, so order matters: if band 0 sends 100 to 120 and this band sends 120 to
  // 90, the entry for 100 ends as 90.
  if (plane + 1 < bands.size() && make(bands[plane + 1], band.data()))
    for (T& v : table) v = band[v];
  return table;
}

}  // namespace

bool levels_plane_tables(const DivuzDocument& document, std::size_t plane_count, const std::vector<LevelsBand>& bands,
                         std::vector<std::vector<std::uint8_t>>* out, std::string* err) {
  return levels_mode_plane_tables(document.mode, plane_count, bands, out, err);
}

bool levels_mode_plane_tables(Mode mode, std::size_t plane_count, const std::vector<LevelsBand>& bands,
                              std::vector<std::vector<std::uint8_t>>* out, std::string* err) {
  // Cleared first, so a refused band list leaves the output empty rather than stale.
  out->clear();
  if (!bands_valid(bands)) {
    set_error(err, "the Levels bands are not valid");
    return false;
  }
  out->assign(plane_count, {});
  for (std::size_t p = 0; p < plane_count; ++p) {
    std::vector<std::uint8_t> table = levels_plane_table<std::uint8_t>(mode, p, bands, 256, levels_table_u8);
    bool identity = true;
    for (std::size_t i = 0; i < 256 && identity; ++i) identity = table[i] == i;
    if (!identity) (*out)[p] = std::move(table);
  }
  return true;
}

bool levels_plane_bands_apply(DivuzDocument& document, History& history, std::uint64_t layer_id,
                              const std::vector<LevelsBand>& bands, std::string* err) {
  // Layer and history are checked first, so a call that cannot proceed does no table work.
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  if (layer == nullptr || !history_is_free(history, err)) return false;
  std::vector<std::vector<std::uint8_t>> tables;
  if (!levels_plane_tables(document, layer->planes.size(), bands, &tables, err)) return false;
  const Mode mode = document.mode;
  // The callback borrows mode and bands by reference, so it must not outlive this call.
  return plane_tables_apply(
      document, history, layer_id, tables,
      [&](std::size_t plane) {
        return levels_plane_table<std::uint16_t>(mode, plane, bands, kTable16Size, levels_table_u16);
      },
      "Levels", err);
}

bool invert(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* err) {
  TableSet tables;
  invert_rgb_tables_u8(&tables);
  std::vector<std::uint16_t> deep(kTable16Size);
  invert_table_u16(deep.data());
  return apply_tables(document, history, layer_id, tables, "Invert", err, -1, false, DeepTables(deep.data()));
}

}  // namespace photodoc::pixel_ops
