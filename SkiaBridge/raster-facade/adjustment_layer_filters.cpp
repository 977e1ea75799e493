/*
 * Turns the stored parameter bytes of an adjustment layer into filters for the compositor.
 * adjustment_layer_filter builds one that works on red, green and blue;
 * adjustment_layer_planes_filter builds one for the document's planes, wrapping a colour filter in
 * RGB and Grayscale and making one table a plane in the modes adjusted on channels. Apart from
 * hsl-curves and color-lookup, which have formats of their own, the parameters are a JSON block
 * read by the small helpers at the top. A null filter from the builders here means the block
 * cannot be drawn in that mode. install_adjustment_layer_hook connects both roads to the
 * compositor.
 */
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "raster-engine/adjustments/brightness_contrast.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/hsl_curves.h"
#include "raster-engine/adjustments/hsl_curves_block.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/adjustment_layer.h"

namespace skiabridge {

namespace {

using nlohmann::json;
using photodoc::Mode;

// Clamped before the cast, since converting a double outside the range of the integer is
// undefined. -2.7 becomes -2, 1e12 becomes the largest 32-bit value, and NaN or an infinity
// becomes 0.
std::int32_t to_int32(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                               static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// A number of the array cut toward zero; other values end the list.
std::vector<std::int32_t> numbers(const json& value) {
  std::vector<std::int32_t> out;
  if (!value.is_array()) return out;
  for (const json& v : value) {
    // The values before the bad one are kept: [10, 20.9, "x", 5] gives 10 and 20.
    if (!v.is_number()) break;
    out.push_back(to_int32(v.get<double>()));
  }
  return out;
}

// A missing key and a value that is no array look alike to the caller: both give an empty list,
// which the length checks further down turn into a refusal.
std::vector<std::int32_t> numbers_at(const json& block, const char* key) {
  auto it = block.find(key);
  return it == block.end() ? std::vector<std::int32_t>{} : numbers(*it);
}

// A whole number, else `fallback` (a fraction or another type counts as missing).
std::int32_t whole_at(const json& block, const char* key, std::int32_t fallback) {
  auto it = block.find(key);
  if (it == block.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  // 12.0 passes as 12, while 12.5 gives the fallback rather than being cut.
  if (!std::isfinite(v) || std::trunc(v) != v) return fallback;
  return to_int32(v);
}

// Whole numbers only; one that is not makes the whole array missing.
std::vector<std::int32_t> wholes_at(const json& block, const char* key) {
  auto it = block.find(key);
  std::vector<std::int32_t> out;
  if (it == block.end() || !it->is_array()) return out;
  for (const json& v : *it) {
    // Stricter than numbers, which would keep the values read so far.
    if (!v.is_number()) return {};
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return {};
    out.push_back(to_int32(d));
  }
  return out;
}

bool bool_at(const json& block, const char* key, bool fallback) {
  auto it = block.find(key);
  // Only JSON true and false count; a number 1 gives the fallback.
  return it != block.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

Mode mode_of(const json& block) {
  // A block without a mode gets the value 3, and a stored number outside 0 to 6 counts as RGB, so
  // the cast below it sees only 0 to 6.
  const std::int32_t m = whole_at(block, "mode", 3);
  return m >= 0 && m <= 6 ? static_cast<Mode>(m) : Mode::RGB;
}

// Colour planes the canvas composite's red, green and blue stand for.
std::size_t colour_planes(Mode mode) { return mode == Mode::RGB ? 3 : 1; }

photodoc::ColorFilterRef plane_tables_filter(const std::vector<std::vector<std::uint8_t>>& planes, Mode mode) {
  std::uint8_t identity[256];
  photodoc::identity_table_u8(identity);
  // A plane that has no table, or an empty one, passes unchanged through the identity table. With
  // a single plane, the second and third tables are therefore identities.
  auto table = [&](std::size_t p) { return p < planes.size() && !planes[p].empty() ? planes[p].data() : identity; };
  return photodoc::mode_table_filter(table(0), table(1), table(2), mode);
}

// The Levels bands of the block; none when "bands" is no array.
std::optional<std::vector<photodoc::LevelsBand>> levels_bands(const json& block) {
  auto it = block.find("bands");
  if (it == block.end() || !it->is_array()) return std::nullopt;
  // Every stored row counts, so a mode with more than four bands keeps them all.
  std::vector<photodoc::LevelsBand> bands(std::max<std::size_t>(4, it->size()));
  // A row shorter than six numbers leaves its remaining fields at the LevelsBand defaults, and
  // numbers after the sixth are ignored.
  for (std::size_t j = 0; j < it->size(); ++j) {
    const std::vector<std::int32_t> row = numbers((*it)[j]);
    // The order in which a row stores its numbers, which need not be the order of the struct;
    // gamma comes last, as a whole number of hundredths.
    std::int32_t* fields[6] = {&bands[j].black, &bands[j].gray, &bands[j].white,
                               &bands[j].low,   &bands[j].high, &bands[j].gamma_x100};
    for (std::size_t k = 0; k < std::min<std::size_t>(6, row.size()); ++k) *fields[k] = row[k];
  }
  return bands;
}

// The Curves bands as stored: the composite row first (an identity row in
// modes without a composite channel), then one a channel.
std::optional<photodoc::pixel_ops::CurveBands> curve_bands(const json& block) {
  auto it = block.find("bands");
  if (it == block.end() || !it->is_array()) return std::nullopt;
  photodoc::pixel_ops::CurveBands bands;
  for (const json& row : *it) {
    const std::vector<std::int32_t> n = numbers(row);
    photodoc::pixel_ops::Curve curve;
    // Numbers are taken in pairs, so an odd one at the end is dropped: 0, 0, 128, 140, 255 gives
    // the points (0, 0) and (128, 140).
    for (std::size_t i = 0; i + 1 < n.size(); i += 2)
      curve.push_back({std::clamp(n[i], 0, 255), std::clamp(n[i + 1], 0, 255)});
    // A row without points becomes the straight line instead of being skipped, because a band's
    // place in the list says which channel it belongs to.
    if (curve.empty()) curve = {{0, 0}, {255, 255}};
    bands.push_back(std::move(curve));
  }
  return bands;
}

// Only the composite band of a block written in another mode than the one
// it is drawn in: its channel bands name channels that are not there.
void keep_composite_band_only(std::vector<photodoc::LevelsBand>& bands) {
  // Relies on at least one band being there; levels_bands returns no fewer than four. The others
  // go back to their defaults instead of being removed, so the list keeps its length.
  std::fill(bands.begin() + 1, bands.end(), photodoc::LevelsBand{});
}

photodoc::ColorFilterRef levels_filter(const json& block, Mode mode) {
  auto bands = levels_bands(block);
  if (!bands) return nullptr;
  // The bands belong to the mode the block was written in, which may differ from the mode asked
  // for.
  if (mode_of(block) != mode) keep_composite_band_only(*bands);
  std::vector<std::vector<std::uint8_t>> planes;
  if (!photodoc::pixel_ops::levels_mode_plane_tables(mode, colour_planes(mode), *bands, &planes)) return nullptr;
  return plane_tables_filter(planes, mode);
}

photodoc::ColorFilterRef curves_filter(const json& block, Mode mode) {
  auto bands = curve_bands(block);
  if (!bands) return nullptr;
  // Grayscale's one curve is the one the command takes as its first band.
  if (mode != Mode::RGB && !bands->empty()) bands->erase(bands->begin());
  const photodoc::pixel_ops::TableSet tables = photodoc::pixel_ops::curves_tables(*bands, mode);
  return photodoc::mode_table_filter(tables.r, tables.g, tables.b, mode);
}

photodoc::pixel_ops::BrightnessContrastParams brightness_contrast_params(const json& block) {
  photodoc::pixel_ops::BrightnessContrastParams params;
  params.brightness = whole_at(block, "brightness", 0);
  params.contrast = whole_at(block, "contrast", 0);
  // Only the midpoint is brought into the byte range, as 128 when missing; brightness and contrast
  // go on as stored.
  params.midpoint = std::clamp(whole_at(block, "mean", 128), 0, 255);
  return params;
}

// On the channels of CMYK, Lab and Multichannel documents every kind that
// works there is one table a plane, as its command maps the planes.
photodoc::PlanesFilterRef channel_tables_filter(const std::string& kind, const json& block, Mode mode,
                                                std::size_t plane_count) {
  namespace ops = photodoc::pixel_ops;
  // One entry a plane, in plane order; an entry left empty stands for a plane without a change of
  // its own.
  std::vector<std::vector<std::uint8_t>> tables;
  if (kind == "levels") {
    auto bands = levels_bands(block);
    if (!bands) return nullptr;
    // Bands stored for another mode's channels (RGB's red, green and blue
    // after Image ▸ Mode ▸ CMYK) name none of these; the composite stays.
    if (mode_of(block) != mode) keep_composite_band_only(*bands);
    if (!ops::levels_mode_plane_tables(mode, plane_count, *bands, &tables)) return nullptr;
  } else if (kind == "curves") {
    const auto bands = curve_bands(block);
    if (!bands) return nullptr;
    // The whole list goes in, composite row included, whereas curves_filter takes that row off
    // first outside RGB.
    ops::curves_mode_plane_tables(mode, plane_count, *bands, &tables);
  } else if (kind == "brightness-contrast") {
    const ops::TableSet set = ops::brightness_contrast_tables(brightness_contrast_params(block));
    if (!ops::mode_plane_lut(mode, plane_count, set, photodoc::tonal_plane_for_mode(mode), &tables)) return nullptr;
  } else if (kind == "invert") {
    ops::TableSet set;
    photodoc::invert_rgb_tables_u8(&set);
    if (!ops::mode_plane_lut(mode, plane_count, set, -1, &tables)) return nullptr;
  } else if (kind == "color-balance") {
    // Cyan, magenta and yellow through the red, green and blue tables; Black stays.
    const std::vector<std::int32_t> levels = numbers_at(block, "levels");
    // Nine levels are needed because color_balance_params reads that many unchecked, and three
    // planes because tables 0 to 2 are filled below.
    if (levels.size() < 9 || plane_count < 3) return nullptr;
    // Luminosity preservation is passed as off whatever the block says, unlike in
    // color_balance_filter: a table sees one plane at a time and cannot weigh a pixel's channels
    // against each other.
    const ops::TableSet set = ops::color_balance_tables(color_balance_params(levels.data(), false));
    // With four planes, the fourth table stays empty.
    tables.assign(plane_count, {});
    tables[0].assign(set.r, set.r + 256);
    tables[1].assign(set.g, set.g + 256);
    tables[2].assign(set.b, set.b + 256);
  } else {
    return nullptr;
  }
  return photodoc::plane_tables_filter(std::move(tables));
}

photodoc::ColorFilterRef hue_saturation_filter(const json& block) {
  photodoc::pixel_ops::HueSaturationParams params;
  params.hue = whole_at(block, "hue", 0);
  params.saturation = whole_at(block, "saturation", 0);
  params.lightness = whole_at(block, "lightness", 0);
  params.colorize = bool_at(block, "colorize", false);
  const std::vector<std::int32_t> hue = wholes_at(block, "rangeHue");
  const std::vector<std::int32_t> sat = wholes_at(block, "rangeSaturation");
  const std::vector<std::int32_t> light = wholes_at(block, "rangeLightness");
  // The six ranges are always filled: a rangeHue of [10, 20] gives 10, 20, 0, 0, 0, 0. One
  // fractional entry empties the whole array in wholes_at, so all six become 0.
  for (std::size_t i = 0; i < 6; ++i) {
    params.range_hue[i] = i < hue.size() ? hue[i] : 0;
    params.range_saturation[i] = i < sat.size() ? sat[i] : 0;
    params.range_lightness[i] = i < light.size() ? light[i] : 0;
  }
  // The parameters are captured by value, since the filter is used after this function has
  // returned.
  return photodoc::byte_row_filter([params](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::hue_saturation_row_fn(params, r, g, b, n);
  });
}

photodoc::ColorFilterRef brightness_contrast_filter(const json& block, Mode mode) {
  // The settings are worked out once into three 256-entry tables, so drawing needs only lookups
  // and not the block.
  const photodoc::pixel_ops::TableSet tables =
      photodoc::pixel_ops::brightness_contrast_tables(brightness_contrast_params(block));
  return photodoc::mode_table_filter(tables.r, tables.g, tables.b, mode);
}

photodoc::ColorFilterRef color_balance_filter(const json& block) {
  const std::vector<std::int32_t> levels = numbers_at(block, "levels");
  // Three levels each for shadows, midtones and highlights; further numbers are ignored.
  if (levels.size() < 9) return nullptr;
  const auto params = color_balance_params(levels.data(), bool_at(block, "preserve", false));
  // Works on whole rows of all three colours rather than on separate tables, because keeping the
  // luminosity needs the three values of a pixel together.
  return photodoc::byte_row_filter([params](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::color_balance_row(params, r, g, b, n);
  });
}

photodoc::ColorFilterRef selective_color_filter(const json& block) {
  const std::vector<std::int32_t> adjust = numbers_at(block, "adjust");
  // Checked here because selective_color_params copies a fixed-size array from this pointer and is
  // told no length.
  if (adjust.size() < 36) return nullptr;
  const auto params = selective_color_params(adjust.data(), bool_at(block, "relative", false));
  return photodoc::byte_row_filter([params](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::selective_color_row_u8(params, r, g, b, n);
  });
}

photodoc::ColorFilterRef color_wheels_filter(const json& block) {
  auto it = block.find("values");
  if (it == block.end() || !it->is_array() || it->size() < 29) return nullptr;
  double values[29];
  for (std::size_t i = 0; i < 29; ++i) {
    // A single value that is no number rejects the block, since the 29 values are told apart by
    // position alone. Fractions are kept, unlike in the lists read by numbers.
    if (!(*it)[i].is_number()) return nullptr;
    values[i] = (*it)[i].get<double>();
  }
  return photodoc::byte_row_filter(photodoc::pixel_ops::color_wheels_byte_fn(color_wheels_params(values)));
}

// The block's kind when it names one, else the layer's.
std::string resolved_kind(const json& block, const std::string& kind) {
  // A block that names its kind overrules the kind recorded on the layer, so both roads must
  // resolve the name before they check the mode.
  auto named = block.find("kind");
  return named != block.end() && named->is_string() ? named->get<std::string>() : kind;
}

}  // namespace

// The gate both roads pass for JSON blocks. The first group can be drawn as a separate table for
// each channel and so fits every mode left after Bitmap and Indexed; the RGB-only group works on
// red, green and blue together. Unknown kinds are refused.
bool adjustment_kind_works_in_mode(const std::string& kind, Mode mode) {
  if (mode == Mode::Bitmap || mode == Mode::Indexed) return false;
  if (kind == "levels" || kind == "curves" || kind == "invert" || kind == "brightness-contrast") return true;
  if (kind == "color-balance") return mode == Mode::RGB || mode == Mode::CMYK;
  if (kind == "hue-saturation" || kind == "selective-color" || kind == "color-lookup" || kind == "hsl-curves" ||
      kind == "color-wheels")
    return mode == Mode::RGB;
  return false;
}

photodoc::ColorFilterRef adjustment_layer_filter(const std::string& kind, const std::vector<std::uint8_t>& params) {
  if (params.empty()) return nullptr;
  // This kind and color-lookup are answered before the JSON parse, as their bytes are not a JSON
  // block. Here the layer's own kind decides, since there is no block to name another.
  if (kind == "hsl-curves") {
    // Held by a shared pointer, so copies of the filter share one set of curves, which lives as
    // long as the last of them.
    auto curves = std::make_shared<photodoc::pixel_ops::HSLCurvesParams>();
    if (!photodoc::read_hsl_curves_file(params.data(), params.size(), &curves->curves[0][0], nullptr)) return nullptr;
    return photodoc::byte_row_filter([curves](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
      photodoc::pixel_ops::hsl_curves_row_fn(*curves, r, g, b, n);
    });
  }
  if (kind == "color-lookup") {
    photodoc::Lut3D lut;
    if (!photodoc::lut_from_color_lookup_params(params.data(), params.size(), &lut)) return nullptr;
    return photodoc::lut_color_filter(lut);
  }
  // The last argument turns exceptions off: malformed bytes give a discarded value, which the
  // is_object test then refuses.
  const json block = json::parse(params.begin(), params.end(), nullptr, false);
  if (!block.is_object()) return nullptr;
  const std::string resolved = resolved_kind(block, kind);
  const Mode mode = mode_of(block);
  // A Levels block of a mode drawn on channels, now over the canvas's
  // composite: its composite band stays.
  if (resolved == "levels" && mode != Mode::RGB && mode != Mode::Grayscale) return levels_filter(block, Mode::RGB);
  // The canvas composite holds document values only in these modes.
  if ((mode != Mode::RGB && mode != Mode::Grayscale) || !adjustment_kind_works_in_mode(resolved, mode)) return nullptr;
  // From here the mode is RGB or Grayscale, and the kind is one that works in it.
  if (resolved == "levels") return levels_filter(block, mode);
  if (resolved == "curves") return curves_filter(block, mode);
  if (resolved == "hue-saturation") return hue_saturation_filter(block);
  if (resolved == "invert") return photodoc::invert_filter();
  if (resolved == "brightness-contrast") return brightness_contrast_filter(block, mode);
  if (resolved == "color-balance") return color_balance_filter(block);
  if (resolved == "selective-color") return selective_color_filter(block);
  if (resolved == "color-wheels") return color_wheels_filter(block);
  // Reached when a JSON block names hsl-curves or color-lookup as its kind: both pass the mode
  // check in RGB but have no JSON form.
  return nullptr;
}

// Null for a layer that is no adjustment layer, as the cast then gives null.
photodoc::ColorFilterRef adjustment_layer_filter(const photodoc::Layer& layer) {
  const auto* adjustment = dynamic_cast<const photodoc::AdjustmentLayer*>(&layer);
  return adjustment ? adjustment_layer_filter(adjustment->adjustment_kind, adjustment->params) : nullptr;
}

photodoc::PlanesFilterRef adjustment_layer_planes_filter(const std::string& kind, const std::vector<std::uint8_t>& params,
                                                         Mode mode, std::size_t plane_count) {
  if (mode == Mode::RGB || mode == Mode::Grayscale) {
    // The document's own mode decides which bands of a Levels block apply.
    const json block = params.empty() ? json() : json::parse(params.begin(), params.end(), nullptr, false);
    if (block.is_object() && resolved_kind(block, kind) == "levels")
      return photodoc::color_filter_on_planes(levels_filter(block, mode), mode);
    // For the other kinds the bands follow the mode stored in the block; the document's mode is
    // used only by the wrapper around the filter.
    return photodoc::color_filter_on_planes(adjustment_layer_filter(kind, params), mode);
  }
  // The channel road: hsl-curves and color-lookup end in null here, either because their bytes do
  // not parse as an object or because the mode check refuses them.
  if (!photodoc::adjusts_on_channels(mode) || params.empty() || plane_count == 0) return nullptr;
  const json block = json::parse(params.begin(), params.end(), nullptr, false);
  if (!block.is_object()) return nullptr;
  const std::string resolved = resolved_kind(block, kind);
  if (!adjustment_kind_works_in_mode(resolved, mode)) return nullptr;
  return channel_tables_filter(resolved, block, mode, plane_count);
}

photodoc::PlanesFilterRef adjustment_layer_planes_filter(const photodoc::Layer& layer, Mode mode,
                                                         std::size_t plane_count) {
  const auto* adjustment = dynamic_cast<const photodoc::AdjustmentLayer*>(&layer);
  return adjustment ? adjustment_layer_planes_filter(adjustment->adjustment_kind, adjustment->params, mode, plane_count)
                    : nullptr;
}

// Registers both roads with the compositor. The lambdas pick the overloads that take a Layer, and
// they capture nothing, so no object has to stay alive for them.
void install_adjustment_layer_hook() {
  photodoc::set_adjustment_color_filter_hook(
      [](const photodoc::Layer& layer) { return adjustment_layer_filter(layer); });
  photodoc::set_adjustment_planes_filter_hook(
      [](const photodoc::Layer& layer, Mode mode, std::size_t plane_count) {
        return adjustment_layer_planes_filter(layer, mode, plane_count);
      });
}

// `levels` holds nine values, three for shadows, then three for midtones, then three for
// highlights; null leaves the defaults of the struct.
photodoc::pixel_ops::ColorBalanceParams color_balance_params(const std::int32_t* levels, bool preserve) {
  photodoc::pixel_ops::ColorBalanceParams params;
  if (levels) {
    std::copy(levels, levels + 3, params.shadows);
    std::copy(levels + 3, levels + 6, params.midtones);
    std::copy(levels + 6, levels + 9, params.highlights);
  }
  params.preserve_luminosity = preserve;
  return params;
}

photodoc::pixel_ops::ColorWheelsParams color_wheels_params(const double* values) {
  // The 29 numbers in the order the fields are declared.
  photodoc::pixel_ops::ColorWheelsParams params;
  // Five groups of four, three range values and six single ones make 29. So values 0 to 3 fill x,
  // 16 to 19 sat, 20 to 22 range, 23 is temp and 28 is black_ofs. The stored order is fixed by
  // this list: moving an entry would change the meaning of saved blocks.
  double* fields[29];
  std::size_t n = 0;
  for (double* group : {params.x, params.y, params.luma, params.exp, params.sat})
    for (int i = 0; i < 4; ++i) fields[n++] = group + i;
  for (int i = 0; i < 3; ++i) fields[n++] = params.range + i;
  for (double* single : {&params.temp, &params.tint, &params.hue, &params.contrast, &params.pivot, &params.black_ofs})
    fields[n++] = single;
  for (std::size_t i = 0; i < 29; ++i) *fields[i] = values[i];
  return params;
}

photodoc::pixel_ops::SelectiveColorParams selective_color_params(const std::int32_t* adjust, bool relative) {
  photodoc::pixel_ops::SelectiveColorParams params;
  // Copies as many bytes as the struct's array holds, so `adjust` must not be null and must point
  // to at least that many values.
  std::memcpy(params.adjust, adjust, sizeof params.adjust);
  params.relative = relative;
  return params;
}

}  // namespace skiabridge
