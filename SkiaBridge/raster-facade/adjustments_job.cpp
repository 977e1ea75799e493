/*
 * Carries out image adjustments for one editing session, both as commands that go through the
 * engine with the session's history and as previews that hand tables, filters or row functions to
 * TonalPreviews or the compositor. A tonal command first looks at the active paint target: when it
 * is non-zero, one lookup table goes to that channel plane, otherwise the engine works on the
 * active pixel layer. Colour commands turn a channel target away, since they need the colour
 * planes together. Previews reuse the table builders and limits of their commands where they can,
 * and report failure by returning false without any text. Adjustment layers and LUT files are
 * handled at the end, as a kind plus a block of parameter bytes.
 */
#include "SkiaBridge/raster-facade/adjustments_job.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/values/WexoDivuzHistogram.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/adjustment_layer_filters.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "raster-engine/adjustments/arbitrary_map.h"
#include "raster-engine/adjustments/color_balance.h"
#include "raster-engine/adjustments/color_wheels.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/equalize.h"
#include "raster-engine/adjustments/hsl_curves.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/posterize.h"
#include "raster-engine/adjustments/selective_color.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/adjustments/threshold.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/layers/new_layers.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace skiabridge {

namespace {

using photodoc::pixel_ops::TableSet;

// Saturates instead of wrapping, so a far-off curve coordinate stays on its own side: 3000000000
// becomes 2147483647, where a plain cast would turn it negative.
std::int32_t clamp_to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Pairs while two numbers remain; a trailing single number is dropped.
photodoc::pixel_ops::CurveBands engine_bands(const WexoCurveBandNumbers& bands) {
  photodoc::pixel_ops::CurveBands out;
  out.reserve(bands.size());
  for (const std::vector<std::int64_t>& band : bands) {
    photodoc::pixel_ops::Curve curve;
    for (std::size_t i = 0; i + 1 < band.size(); i += 2)
      curve.push_back({clamp_to_int32(band[i]), clamp_to_int32(band[i + 1])});
    // Pushed even when the band held no complete pair. An empty curve keeps its slot, so the bands
    // after it keep their index.
    out.push_back(std::move(curve));
  }
  return out;
}

// Copies sizeof(MapTables) bytes straight over the struct, so the caller's buffer must hold that
// many, laid out in the struct's field order. There is no null check here; arbitraryMap and
// previewArbitraryMap test the pointer first.
photodoc::MapTables map_tables(const std::uint8_t* maps) {
  photodoc::MapTables tables;
  std::memcpy(&tables, maps, sizeof tables);
  return tables;
}

// Makes an owned copy of exactly 256 entries, so the result can outlive the TableSet the pointer
// leads into.
std::vector<std::uint8_t> table_bytes(const std::uint8_t* table) { return {table, table + 256}; }

// True when each of the 256 entries equals its own index, which means a lookup changes nothing.
// previewColorBalance uses it to leave such planes out.
bool is_identity(const std::uint8_t* table) {
  for (int i = 0; i < 256; ++i)
    if (table[i] != i) return false;
  return true;
}

// Widens nine row-major numbers to the filter's four rows of five. The fourth and fifth columns of
// the colour rows are zero, so neither alpha nor a constant is mixed in, and the last row passes
// alpha through. For example m[3], m[4], m[5] become the second row, the weights that make up the
// new green.
photodoc::ColorMatrix matrix_of_3x3(const float* m) {
  return {m[0], m[1], m[2], 0, 0, m[3], m[4], m[5], 0, 0, m[6], m[7], m[8], 0, 0, 0, 0, 0, 1, 0};
}

}  // namespace

AdjustmentsJob::AdjustmentsJob(RasterSession& session) : session_(session) {}

// Returns false in every case so that a caller can fill the text and leave in one statement. The
// engine's own message wins, and the fallback is used when the engine left none; a null error
// pointer is accepted. Fixed messages may come in through either argument, with the other one
// empty.
bool AdjustmentsJob::failed(std::string* error, const std::string& engine, const char* fallback) {
  if (error) *error = engine.empty() ? fallback : engine;
  return false;
}

// The plane road reads three 256-entry tables back to back from this pointer. Callers therefore
// pass the r member of a whole TableSet or equivalent, and a lone 256-byte array must first go
// through uniform_tables.
bool AdjustmentsJob::applyToChannelTarget(const std::uint8_t* tables, const char* label, std::string* error) {
  return session_.channelsAndMasks().applyRGBLUTToActiveChannelPlane(tables, label, error);
}

// Gives the brightness midpoint as 0 to 255, with 128 as the neutral answer both when no pixel
// layer is active and when the engine reports a negative mean. The document is dereferenced on the
// strength of the non-zero layer id, so the id test has to stay first.
std::int64_t AdjustmentsJob::brightnessMeanSelectionOnly(bool selectionOnly) const {
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return 128;
  std::int32_t mean = photodoc::pixel_ops::brightness_mean(*session_.divuzDocument(), layer, selectionOnly);
  return mean < 0 ? 128 : std::clamp(mean, 0, 255);
}

// ---- Tonal commands ----

bool AdjustmentsJob::brightnessContrast(const photodoc::pixel_ops::BrightnessContrastParams& params,
                                        std::string* error) {
  if (!session_.requireDocument(error)) return false;
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // A negative midpoint asks for one to be worked out. The table for a channel plane is built
    // here without measuring a layer, so the middle value 128 stands in. On the layer path below,
    // params go to the engine untouched, negative midpoint included.
    photodoc::pixel_ops::BrightnessContrastParams fixed = params;
    if (fixed.midpoint < 0) fixed.midpoint = 128;
    TableSet tables = photodoc::pixel_ops::brightness_contrast_tables(fixed);
    return applyToChannelTarget(tables.r, "Brightness/Contrast", error);
  }
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::brightness_contrast(*session_.divuzDocument(), session_.history(), layer, params, &engine))
    return true;
  return failed(error, engine, "Brightness/Contrast failed.");
}

bool AdjustmentsJob::threshold(std::int64_t level, std::string* error) {
  // Clamped while still 64 bits wide, then narrowed. The other order would wrap first: 4294967296
  // would become 0 and end up as 1, while here it ends up as 255.
  const std::int32_t clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, 255));
  if (!session_.requireDocument(error)) return false;
  if (session_.channelsAndMasks().activePaintTarget() != 0)
    return applyToChannelTarget(photodoc::pixel_ops::threshold_table(clamped).r, "Threshold", error);
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::threshold(*session_.divuzDocument(), session_.history(), layer, clamped, &engine))
    return true;
  return failed(error, engine, "Threshold failed.");
}

bool AdjustmentsJob::posterize(std::int64_t levels, std::string* error) {
  // At least two levels are kept, so a request for 0 or 1 runs as 2. previewPosterize applies the
  // same limits, which keeps the preview in step with the command.
  const std::int32_t clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(levels, 2, 255));
  if (!session_.requireDocument(error)) return false;
  if (session_.channelsAndMasks().activePaintTarget() != 0)
    return applyToChannelTarget(photodoc::pixel_ops::posterize_table(clamped).r, "Posterize", error);
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::posterize(*session_.divuzDocument(), session_.history(), layer, clamped, &engine))
    return true;
  return failed(error, engine, "Posterize failed.");
}

// selectionOnly matters on the layer path alone. With a channel target the histogram comes from
// the channel plane, and the flag is not consulted.
bool AdjustmentsJob::equalizeUseSelectionOnly(bool selectionOnly, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    WexoDivuzHistogram counted;
    if (!session_.channelsAndMasks().histogramOfActiveChannelPlane(counted, error)) return false;
    photodoc::pixel_ops::Histogram histogram;
    // Carries the counts over into the engine's own histogram type. The total has to be set along
    // with the bins, as equalize_tables takes both from this one record.
    std::copy(counted.bins.begin(), counted.bins.end(), histogram.bins);
    histogram.total = counted.count;
    // Filled by equalize_tables when there is something to spread. When that call declines, the
    // command counts as successful and returns before applyToChannelTarget, so no table is
    // applied.
    TableSet tables;
    // An empty or one-level count leaves the plane as it is.
    if (!photodoc::pixel_ops::equalize_tables(histogram, &tables)) return true;
    return applyToChannelTarget(tables.r, "Equalize", error);
  }
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::equalize(*session_.divuzDocument(), session_.history(), layer, selectionOnly, &engine))
    return true;
  return failed(error, engine, "Equalize failed.");
}

bool AdjustmentsJob::arbitraryMap(const std::uint8_t* maps, std::string* error) {
  // Tested ahead of everything else because map_tables copies from the pointer unconditionally.
  if (!maps) return failed(error, "Arbitrary Map: no map data.", "");
  if (!session_.requireDocument(error)) return false;
  photodoc::MapTables tables = map_tables(maps);
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // A single plane follows the master map alone. Setting red, green and blue to the identity
    // (entry 77 holds 77) removes their effect from the combined tables, so the r table passed on
    // depends on the master map only.
    photodoc::MapTables master_only = tables;
    for (int i = 0; i < 256; ++i) master_only.r[i] = master_only.g[i] = master_only.b[i] = static_cast<std::uint8_t>(i);
    return applyToChannelTarget(photodoc::pixel_ops::arbitrary_map_tables(master_only).r, "Arbitrary Map", error);
  }
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::arbitrary_map(*session_.divuzDocument(), session_.history(), layer, tables, &engine))
    return true;
  return failed(error, engine, "Arbitrary Map failed.");
}

bool AdjustmentsJob::curvesWithBands(const WexoCurveBandNumbers& bands, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Converted once for both paths: the channel path turns the curves into tables here, while the
  // layer path hands the curves themselves to the engine.
  photodoc::pixel_ops::CurveBands curves = engine_bands(bands);
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // A single plane takes the composite curve alone.
    TableSet tables = photodoc::pixel_ops::curves_tables(curves, photodoc::Mode::Grayscale);
    return applyToChannelTarget(tables.r, "Curves", error);
  }
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::curves(*session_.divuzDocument(), session_.history(), layer, curves, &engine)) return true;
  return failed(error, engine, "Curves failed.");
}

bool AdjustmentsJob::levelsWithPlaneBands(const std::vector<photodoc::LevelsBand>& bands, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Must come before the channel path, which reads bands[0].
  if (bands.empty()) return failed(error, "", "Levels: no band values.");
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // One plane takes one table, so only the first band is used here and any further bands are
    // ignored. The layer path passes the whole list on, to be spread over the planes.
    std::uint8_t table[256];
    if (!photodoc::pixel_ops::levels_band_table(&bands[0], table)) return failed(error, "", "Levels: invalid band values.");
    // The road reads three tables back to back.
    const TableSet tables = photodoc::pixel_ops::uniform_tables(table);
    return applyToChannelTarget(tables.r, "Levels", error);
  }
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::levels_plane_bands_apply(*session_.divuzDocument(), session_.history(), layer, bands, &engine))
    return true;
  // Compares the engine's message word for word, in order to show the same text as the channel
  // path does for bad values. If the engine's wording changes, this test stops matching and the
  // engine's sentence is shown instead.
  if (engine == "the Levels bands are not valid") return failed(error, "", "Levels: invalid band values.");
  return failed(error, engine, "Levels failed.");
}

// ---- Tonal previews ----

bool AdjustmentsJob::previewBrightnessContrast(const photodoc::pixel_ops::BrightnessContrastParams& params) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  TonalPreviews& tonal = session_.tonal();
  photodoc::pixel_ops::BrightnessContrastParams resolved = params;
  const bool planes = tonal.usesPlaneTablePreview();
  // Zero brightness and contrast need no tables, so an empty list is sent. Doing this before the
  // midpoint is resolved also saves measuring the layer's mean.
  if (planes && params.brightness == 0 && params.contrast == 0) return tonal.previewPlaneTables({});
  // Resolves a negative midpoint from the active layer. The plane road gives up without a layer,
  // whereas the LUT road carries on with 128. A midpoint of 0 or more from the caller is used as
  // it is.
  if (resolved.midpoint < 0) {
    std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
    if (layer == 0 && planes) return false;
    // A selection covering the whole image counts as no selection, so the mean is then taken over
    // the layer without restriction.
    const bool selected = session_.selection().hasSelection() && !session_.selection().isWholeImageSelection();
    std::int32_t mean = layer == 0 ? -1 : photodoc::pixel_ops::brightness_mean(*doc, layer, selected);
    resolved.midpoint = mean < 0 ? 128 : mean;
  }
  TableSet tables = photodoc::pixel_ops::brightness_contrast_tables(resolved);
  if (!planes) return tonal.previewLUT(tables, params.channel);
  // A negative channel means no particular one was asked for. On planes this becomes the tonal
  // plane of the document's mode; the LUT road above receives the negative number itself.
  std::int32_t channel = params.channel < 0 ? photodoc::tonal_plane_for_mode(doc->mode) : params.channel;
  return tonal.previewPlaneLUT(tables, channel);
}

bool AdjustmentsJob::previewThreshold(std::int64_t level) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  // There is no preview for a channel target here, although the threshold command does work on
  // one.
  if (!doc || session_.channelsAndMasks().activePaintTarget() != 0) return false;
  if (session_.activePixelLayerIdOrError(nullptr) == 0 || !session_.tonal().boundCompositor()) return false;
  TableSet tables = photodoc::pixel_ops::threshold_table(static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, 255)));
  TonalPreviews& tonal = session_.tonal();
  if (tonal.usesPlaneTablePreview())
    return tonal.previewPlaneLUT(tables, photodoc::tonal_plane_for_mode(doc->mode));
  // Outside RGB the tables are used directly, without the grey mix, which is built from red, green
  // and blue weights.
  if (doc->mode != photodoc::Mode::RGB) return tonal.previewLUT(tables, -1);
  // The grey each pixel is judged by, then the threshold on all three.
  const photodoc::ColorMatrix gray = {0.30f, 0.59f, 0.11f, 0, 0, 0.30f, 0.59f, 0.11f, 0, 0,
                                      0.30f, 0.59f, 0.11f, 0, 0, 0,     0,     0,     1, 0};
  // The filters run in argument order, grey first and table second. The weights add up to 1, so a
  // neutral pixel keeps its value, while (200, 100, 50) gives 60 + 59 + 5.5 = 124.5 in all three
  // channels. Each channel then looks up the same level, so the pixel is judged as a whole and not
  // channel by channel.
  return installLayerFilter(photodoc::compose_filters(
      photodoc::matrix_color_filter(gray),
      photodoc::mode_table_filter(tables.r, tables.g, tables.b, photodoc::Mode::RGB)));
}

bool AdjustmentsJob::previewPosterize(std::int64_t levels) {
  if (!session_.hasDocument()) return false;
  // The level count is held to 2 to 255 before the table is built, as in the command. The -1
  // passed below names no single channel.
  TableSet tables = photodoc::pixel_ops::posterize_table(static_cast<std::int32_t>(std::clamp<std::int64_t>(levels, 2, 255)));
  TonalPreviews& tonal = session_.tonal();
  return tonal.usesPlaneTablePreview() ? tonal.previewPlaneLUT(tables, -1) : tonal.previewLUT(tables, -1);
}

bool AdjustmentsJob::previewArbitraryMap(const std::uint8_t* maps) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!maps || !doc) return false;
  photodoc::MapTables tables = map_tables(maps);
  TonalPreviews& tonal = session_.tonal();
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // Same reduction as in arbitraryMap: identity colour maps leave the master map as the only one
    // that counts for the target plane.
    photodoc::MapTables master_only = tables;
    for (int i = 0; i < 256; ++i) master_only.r[i] = master_only.g[i] = master_only.b[i] = static_cast<std::uint8_t>(i);
    return tonal.previewChannelTargetTable(photodoc::pixel_ops::arbitrary_map_tables(master_only).r);
  }
  if (!tonal.usesPlaneTablePreview()) return tonal.previewLUT(photodoc::pixel_ops::arbitrary_map_tables(tables), -1);
  // The plane road takes the master map by itself, repeated for three tables, and places it on the
  // mode's tonal plane. The red, green and blue maps play no part in this branch.
  TableSet master = photodoc::pixel_ops::uniform_tables(tables.master);
  return tonal.previewPlaneLUT(master, photodoc::tonal_plane_for_mode(doc->mode));
}

bool AdjustmentsJob::previewCurvesWithBands(const WexoCurveBandNumbers& bands) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  photodoc::pixel_ops::CurveBands curves = engine_bands(bands);
  TonalPreviews& tonal = session_.tonal();
  // Grayscale is passed whatever the document's mode, as curvesWithBands does for a target plane,
  // so that both use the composite curve.
  if (session_.channelsAndMasks().activePaintTarget() != 0)
    return tonal.previewChannelTargetTable(photodoc::pixel_ops::curves_tables(curves, photodoc::Mode::Grayscale).r);
  if (!tonal.usesPlaneTablePreview()) return tonal.previewLUT(photodoc::pixel_ops::curves_tables(curves, doc->mode), -1);
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  // Receives one table list entry per plane, worked out by the engine from the layer as well as
  // the curves. That is why this branch needs an active layer when the LUT branch above does not
  // ask for one.
  std::vector<std::vector<std::uint8_t>> planes;
  if (!photodoc::pixel_ops::curves_preview_tables(*doc, layer, curves, &planes)) return false;
  return tonal.previewPlaneTables(planes);
}

bool AdjustmentsJob::previewLevelsWithPlaneBands(const std::vector<photodoc::LevelsBand>& bands) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || bands.empty()) return false;
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // The first band alone, as levelsWithPlaneBands writes it into the target.
    std::uint8_t table[256];
    if (!photodoc::pixel_ops::levels_band_table(&bands[0], table)) return false;
    return session_.tonal().previewChannelTargetTable(table);
  }
  // The resolved layer is needed for its plane count: levels_plane_tables spreads the bands over
  // as many planes as the layer holds.
  const photodoc::PixelLayer* layer =
      photodoc::pixel_ops::resolve_pixel_layer(*doc, session_.activePixelLayerIdOrError(nullptr));
  if (layer == nullptr) return false;
  std::vector<std::vector<std::uint8_t>> planes;
  if (!photodoc::pixel_ops::levels_plane_tables(*doc, layer->planes.size(), bands, &planes)) return false;
  return session_.tonal().previewPlaneTables(planes);
}

// ---- Colour commands ----

bool AdjustmentsJob::colorBalance(const std::int32_t* levels, bool preserveLuminosity, std::string* error) {
  if (session_.tonal().rejectColorOnlyOnChannelTarget(error)) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::color_balance(*session_.divuzDocument(), session_.history(), layer,
                                         color_balance_params(levels, preserveLuminosity), &engine))
    return true;
  return failed(error, engine, "Color Balance failed.");
}

bool AdjustmentsJob::hueSaturation(const photodoc::pixel_ops::HueSaturationParams& params, std::string* error) {
  if (session_.tonal().rejectColorOnlyOnChannelTarget(error)) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine;
  if (photodoc::pixel_ops::hue_saturation(*session_.divuzDocument(), session_.history(), layer, params, &engine))
    return true;
  return failed(error, engine, "Hue/Saturation failed.");
}

bool AdjustmentsJob::hslCurvesWithTables(const float* tables, std::string* error) {
  if (session_.tonal().rejectColorOnlyOnChannelTarget(error)) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  // Has to precede the copy below, which reads sizeof(curves) bytes from the caller's array. The
  // array must hold the full set of values, as its length is not passed along.
  if (!tables) return failed(error, "HSL Curves: no values.", "");
  // Kept on the heap, so the curve tables do not take up stack space.
  auto params = std::make_unique<photodoc::pixel_ops::HSLCurvesParams>();
  std::memcpy(params->curves, tables, sizeof params->curves);
  std::string engine;
  if (photodoc::pixel_ops::hsl_curves(*session_.divuzDocument(), session_.history(), layer, *params, &engine))
    return true;
  return failed(error, engine, "HSL Curves failed.");
}

bool AdjustmentsJob::colorWheels(const double* values, const std::string& label, std::string* error) {
  if (session_.tonal().rejectColorOnlyOnChannelTarget(error)) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  if (!values) return failed(error, "Color Wheels: no values.", "");
  // An empty label falls back to the command's usual name. The string is a local so that the
  // c_str() pointer stays valid for the whole engine call.
  const std::string name = label.empty() ? "Color Wheels" : label;
  std::string engine;
  if (photodoc::pixel_ops::color_wheels(*session_.divuzDocument(), session_.history(), layer,
                                        color_wheels_params(values), &engine, name.c_str()))
    return true;
  return failed(error, engine, "Color Wheels failed.");
}

bool AdjustmentsJob::selectiveColor(const std::int32_t* adjust, bool relative, std::string* error) {
  if (session_.tonal().rejectColorOnlyOnChannelTarget(error)) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  // The 36 amounts are required here, unlike the Color Balance levels, where null has a meaning.
  if (!adjust) return failed(error, "Selective Color: no values.", "");
  std::string engine;
  if (photodoc::pixel_ops::selective_color(*session_.divuzDocument(), session_.history(), layer,
                                           selective_color_params(adjust, relative), &engine))
    return true;
  return failed(error, engine, "Selective Color failed.");
}

// ---- Colour previews ----

bool AdjustmentsJob::installLayerFilter(photodoc::ColorFilterRef filter) {
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  if (layer == 0 || !compositor || !filter) return false;
  compositor->set_preview_color_filter(layer, std::move(filter), session_.tonal().previewRestrictFlag());
  session_.tonal().notePreviewShown();
  return true;
}

bool AdjustmentsJob::previewColorBalance(const std::int32_t* levels) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  // The preview takes no luminosity flag and builds its tables with preservation off.
  TableSet tables = photodoc::pixel_ops::color_balance_tables(color_balance_params(levels, false));
  TonalPreviews& tonal = session_.tonal();
  if (doc->mode != photodoc::Mode::CMYK) return tonal.previewLUT(tables, -1);
  // Cyan, magenta and yellow move with red, green and blue; black stays.
  std::vector<std::vector<std::uint8_t>> planes(4);
  const std::uint8_t* per_plane[3] = {tables.r, tables.g, tables.b};
  // Planes whose table is the identity stay as empty entries, which stand for no change. If only
  // the cyan–red shifts move anything, for instance, the list holds one 256-byte table followed by
  // three empty ones.
  for (int p = 0; p < 3; ++p)
    if (!is_identity(per_plane[p])) planes[static_cast<std::size_t>(p)] = table_bytes(per_plane[p]);
  return tonal.previewPlaneTables(planes);
}

bool AdjustmentsJob::previewHueSaturation(const photodoc::pixel_ops::HueSaturationParams& params, double x, double y,
                                          double width, double height) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || doc->mode != photodoc::Mode::RGB || session_.channelsAndMasks().activePaintTarget() != 0) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  // The row function can run after this call has returned, so it owns a shared copy of the
  // parameters instead of referring to the caller's. Copying the function then copies a pointer,
  // not the record.
  auto shared = std::make_shared<const photodoc::pixel_ops::HueSaturationParams>(params);
  auto map = [shared](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::hue_saturation_row_fn(*shared, r, g, b, n);
  };
  // The rectangle limits the work to the part the caller names, and the last argument tells the
  // preview when the settings change nothing.
  return session_.tonal().armSurrogatePreviewFor(layer, map, x, y, width, height,
                                                photodoc::pixel_ops::hue_saturation_is_identity(params));
}

bool AdjustmentsJob::previewHSLCurvesWithTables(const float* tables, double x, double y, double width,
                                                double height) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!tables || !doc || doc->mode != photodoc::Mode::RGB) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  auto params = std::make_shared<photodoc::pixel_ops::HSLCurvesParams>();
  // Fills the record before it is shared. From the const pointer made below onwards it is read
  // only, so the row function can use it from another thread.
  std::memcpy(params->curves, tables, sizeof params->curves);
  const bool identity = photodoc::pixel_ops::hsl_curves_is_identity(*params);
  std::shared_ptr<const photodoc::pixel_ops::HSLCurvesParams> shared = params;
  auto map = [shared](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::pixel_ops::hsl_curves_row_fn(*shared, r, g, b, n);
  };
  return session_.tonal().armSurrogatePreviewFor(layer, map, x, y, width, height, identity);
}

bool AdjustmentsJob::previewColorWheels(const double* values) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!values || !doc) return false;
  const photodoc::pixel_ops::ColorWheelsParams params = color_wheels_params(values);
  TableSet tables = photodoc::pixel_ops::color_wheels_lut(params);
  TonalPreviews& tonal = session_.tonal();
  // Three separate tables are enough when the chroma part does nothing, as no channel then depends
  // on another. Modes other than RGB take this road as well, whatever the chroma settings.
  if (doc->mode != photodoc::Mode::RGB || photodoc::pixel_ops::color_wheels_chroma_is_identity(params))
    return tonal.previewLUT(tables, -1);
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  if (layer == 0 || !compositor) return false;
  // The grade is too dear for the frame: it runs off the main thread on a
  // copy of the visible part at the view's size, and the canvas keeps the
  // last graded frame until the next one lands (a newer drag step drops an
  // older one still running). Apply grades the whole layer.
  double visible[4] = {};
  if (auto view = session_.boundView()) view->divuzVisibleDocumentRect(visible);
  if (tonal.armSurrogatePreviewFor(layer, photodoc::pixel_ops::color_wheels_byte_fn(params), visible[0], visible[1],
                                   visible[2], visible[3], photodoc::pixel_ops::color_wheels_grade_is_identity(params)))
    return true;
  // Without a copy to grade, the frame grades the layer as it draws.
  float chroma[9];
  photodoc::pixel_ops::color_wheels_chroma_matrix(params, chroma);
  // The tables run before the matrix. The matrix mixes channels, so swapping the two would give
  // different colours.
  return installLayerFilter(
      photodoc::compose_filters(photodoc::mode_table_filter(tables.r, tables.g, tables.b, photodoc::Mode::RGB),
                                photodoc::matrix_color_filter(matrix_of_3x3(chroma))));
}

bool AdjustmentsJob::previewSelectiveColor(const std::int32_t* adjust, bool relative) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!adjust || !doc || doc->mode != photodoc::Mode::RGB) return false;
  const photodoc::pixel_ops::SelectiveColorParams params = selective_color_params(adjust, relative);
  // A null filter, a missing layer or an unbound compositor all end as false inside
  // installLayerFilter.
  return installLayerFilter(photodoc::selective_color_filter(params.adjust, params.relative));
}

// ---- Adjustment layers ----

std::uint64_t AdjustmentsJob::newAdjustmentLayer(const std::string& kind, const std::vector<std::uint8_t>& params,
                                                 const std::string& name, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) {
    // The result of failed is dropped, because this method signals failure with the id 0 and not
    // with false.
    failed(error, "No document.", "");
    return 0;
  }
  std::string engine;
  const std::uint64_t id = photodoc::layer_ops::new_adjustment_layer(*doc, session_.history(), kind, params, name, 0,
                                                                     "New Adjustment Layer", &engine);
  if (id == 0) failed(error, engine, "The adjustment layer could not be created.");
  return id;
}

bool AdjustmentsJob::updateAdjustmentLayer(std::uint64_t layerId, const std::vector<std::uint8_t>& params,
                                           const std::string& label, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return failed(error, "No document.", "");
  std::string engine;
  // An empty label is replaced, so the history step has a readable name.
  if (photodoc::layer_ops::update_adjustment_layer(*doc, session_.history(), layerId, "", params,
                                                   label.empty() ? "Adjustment Layer" : label, &engine))
    return true;
  return failed(error, engine, "The adjustment layer could not be updated.");
}

// A layerId of 0 previews an adjustment that has no layer yet, using the active layer as its
// place; any other id previews new parameters for that existing adjustment layer. The compositor
// is told which case applies through the layerId == 0 argument.
bool AdjustmentsJob::previewAdjustment(const std::string& kind, const std::vector<std::uint8_t>& params,
                                       std::uint64_t layerId) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  if (!doc || !compositor) return false;
  const std::uint64_t target = layerId != 0 ? layerId : session_.layers().activeLayerId();
  const photodoc::Layer* layer = doc->layers.find(target);
  // The kind is checked only for an explicit id. With layerId 0 the target is whichever layer is
  // active, and that may be of any kind.
  if (!layer || (layerId != 0 && layer->kind() != photodoc::kAdjustmentLayer)) return false;
  // These modes are adjusted plane by plane, so the filter must match the document's number of
  // composite colour planes. The colour filter argument is null here, and the planes filter takes
  // its place.
  if (photodoc::adjusts_on_channels(doc->mode)) {
    const auto planeCount = static_cast<std::size_t>(phototiff::composite_colour_count(*doc));
    photodoc::PlanesFilterRef planes = adjustment_layer_planes_filter(kind, params, doc->mode, planeCount);
    if (!planes) return false;
    compositor->set_adjustment_preview(target, layerId == 0, nullptr, std::move(planes));
    session_.tonal().notePreviewShown();
    return true;
  }
  photodoc::ColorFilterRef filter = adjustment_layer_filter(kind, params);
  // Null covers an unreadable block, an unknown kind and a mode the command does not work in.
  // Returning here leaves the compositor's current preview alone.
  if (!filter) return false;
  compositor->set_adjustment_preview(target, layerId == 0, std::move(filter));
  session_.tonal().notePreviewShown();
  return true;
}

std::string AdjustmentsJob::adjustmentLayerKind(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  // dynamic_cast gives null both for an id that finds nothing and for a layer of another type, so
  // one test covers both and the answer is an empty string.
  const auto* layer = doc ? dynamic_cast<const photodoc::AdjustmentLayer*>(doc->layers.find(layerId)) : nullptr;
  return layer ? layer->adjustment_kind : std::string();
}

std::optional<std::vector<std::uint8_t>> AdjustmentsJob::adjustmentLayerParams(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  const auto* layer = doc ? dynamic_cast<const photodoc::AdjustmentLayer*>(doc->layers.find(layerId)) : nullptr;
  // nullopt means there is no such adjustment layer. A layer whose block happens to be empty still
  // returns a value, an empty vector, so callers should test the optional and not the size.
  if (!layer) return std::nullopt;
  return layer->params;
}

// Turns the bytes of a LUT file into a Color Lookup parameter block. The file is not opened here:
// the name serves only to pick the format by extension and to supply a title. "Warm.Film.CUBE"
// gives the extension "cube" and, if the LUT has no title of its own, the title "Warm.Film".
std::optional<std::vector<std::uint8_t>> AdjustmentsJob::colorLookupParamsFromLUTData(
    const std::vector<std::uint8_t>& data, const std::string& filename, std::string* title, std::string* error) {
  // Cleared at the start, so after any failure the caller finds an empty title and not one left
  // over from an earlier file.
  if (title) title->clear();
  if (data.empty()) {
    failed(error, "The LUT file is empty.", "");
    return std::nullopt;
  }
  const std::filesystem::path path(filename);
  std::string extension = path.extension().string();
  // path::extension keeps its leading dot, which the parser is not given. A name without an
  // extension yields an empty string and skips the erase.
  if (!extension.empty()) extension.erase(0, 1);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII names.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  photodoc::Lut3D lut;
  std::string engine;
  if (!photodoc::parse_lut_file(reinterpret_cast<const char*>(data.data()), data.size(), extension, &lut, &engine)) {
    failed(error, engine, "The LUT file could not be read.");
    return std::nullopt;
  }
  // Settled before the block is built, since the encoder receives the whole lut, title included.
  // The fixed name is the last resort, for a file name with an empty stem.
  if (lut.title.empty()) {
    lut.title = path.stem().string();
    if (lut.title.empty()) lut.title = "Color Lookup";
  }
  std::vector<std::uint8_t> block = photodoc::color_lookup_params_from_lut(lut);
  if (block.empty()) {
    failed(error, "The LUT file could not be encoded.", "");
    return std::nullopt;
  }
  if (title) *title = lut.title;
  return block;
}

}  // namespace skiabridge
