#pragma once

// The raster facade's adjustment job: the tonal and colour adjustments of
// Image ▸ Adjustments as one history step each, and their live previews over
// the routes of the tonal job (tables by mode, per-plane tables, surrogate
// jobs, colour filters). Tonal commands work on a targeted mask or channel
// through one table; colour commands refuse such targets. Main thread only;
// the document is reached through the session that owns the job.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/brightness_contrast.h"
#include "raster-engine/adjustments/hue_saturation.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/compositor/color_filter.h"

namespace skiabridge {

class RasterSession;

// Curves bands as callers hold them: band 0 the composite, then the
// document's channels; each band input, output, input, output ... levels.
using WexoCurveBandNumbers = std::vector<std::vector<std::int64_t>>;

class AdjustmentsJob {
 public:
  explicit AdjustmentsJob(RasterSession& session);
  AdjustmentsJob(const AdjustmentsJob&) = delete;
  AdjustmentsJob& operator=(const AdjustmentsJob&) = delete;

  // The rounded mean level of the active pixel layer (inside the selection
  // when asked), 0 to 255; 128 without a layer or a mean.
  std::int64_t brightnessMeanSelectionOnly(bool selectionOnly) const;

  // ---- Tonal commands ----
  bool brightnessContrast(const photodoc::pixel_ops::BrightnessContrastParams& params, std::string* error);
  bool threshold(std::int64_t level, std::string* error);
  bool posterize(std::int64_t levels, std::string* error);
  bool equalizeUseSelectionOnly(bool selectionOnly, std::string* error);
  // `maps`: 1,024 bytes, master, red, green, blue; null refused.
  bool arbitraryMap(const std::uint8_t* maps, std::string* error);
  bool curvesWithBands(const WexoCurveBandNumbers& bands, std::string* error);
  // Levels in any mode with every band at once: band 0 the composite (the
  // planes a composite edit reaches), band p + 1 plane p. A targeted mask
  // or channel takes band 0 alone.
  bool levelsWithPlaneBands(const std::vector<photodoc::LevelsBand>& bands, std::string* error);

  bool previewBrightnessContrast(const photodoc::pixel_ops::BrightnessContrastParams& params);
  bool previewThreshold(std::int64_t level);
  bool previewPosterize(std::int64_t levels);
  bool previewArbitraryMap(const std::uint8_t* maps);
  bool previewCurvesWithBands(const WexoCurveBandNumbers& bands);
  bool previewLevelsWithPlaneBands(const std::vector<photodoc::LevelsBand>& bands);

  // ---- Colour commands ----
  // Nine levels: shadows, midtones, highlights, each cyan–red,
  // magenta–green, yellow–blue; null counts as nine zeros.
  bool colorBalance(const std::int32_t* levels, bool preserveLuminosity, std::string* error);
  bool hueSaturation(const photodoc::pixel_ops::HueSaturationParams& params, std::string* error);
  // 6 x 256 floats in the order of the HSL Curves palette.
  bool hslCurvesWithTables(const float* tables, std::string* error);
  // 29 numbers; an empty label is "Color Wheels".
  bool colorWheels(const double* values, const std::string& label, std::string* error);
  // 36 amounts: nine families of cyan, magenta, yellow, black.
  bool selectiveColor(const std::int32_t* adjust, bool relative, std::string* error);

  bool previewColorBalance(const std::int32_t* levels);
  // `x, y, width, height`: the visible area in document pixels.
  bool previewHueSaturation(const photodoc::pixel_ops::HueSaturationParams& params, double x, double y, double width,
                            double height);
  bool previewHSLCurvesWithTables(const float* tables, double x, double y, double width, double height);
  bool previewColorWheels(const double* values);
  bool previewSelectiveColor(const std::int32_t* adjust, bool relative);

  // ---- Adjustment layers ----
  // A new adjustment layer of `kind` holding a copy of `params` (the
  // parameter text, or the Color Lookup block), named `name` or by its kind;
  // one step "New Adjustment Layer". 0 with a sentence on failure.
  std::uint64_t newAdjustmentLayer(const std::string& kind, const std::vector<std::uint8_t>& params,
                                   const std::string& name, std::string* error);
  // New parameters for the layer; an empty label is "Adjustment Layer".
  // Unchanged parameters add no step.
  bool updateAdjustmentLayer(std::uint64_t layerId, const std::vector<std::uint8_t>& params, const std::string& label,
                             std::string* error);
  // Shows `params` live: over the adjustment layer `layerId`, or with 0 as a
  // new adjustment right above the active layer. Ends with clearPreview.
  bool previewAdjustment(const std::string& kind, const std::vector<std::uint8_t>& params, std::uint64_t layerId);
  // Empty for a missing layer or one that is not an adjustment layer.
  std::string adjustmentLayerKind(std::uint64_t layerId) const;
  // Null when there is no such adjustment layer.
  std::optional<std::vector<std::uint8_t>> adjustmentLayerParams(std::uint64_t layerId) const;
  // The Color Lookup block of a .cube or .3dl file (by `filename`'s
  // extension); `title` receives the table's title, else the file's name.
  static std::optional<std::vector<std::uint8_t>> colorLookupParamsFromLUTData(const std::vector<std::uint8_t>& data,
                                                                               const std::string& filename,
                                                                               std::string* title, std::string* error);

 private:
  // Applies `table` to the targeted mask or channel as one step.
  bool applyToChannelTarget(const std::uint8_t* tables, const char* label, std::string* error);
  // The failure rule: the engine's sentence, else the fallback.
  static bool failed(std::string* error, const std::string& engine, const char* fallback);
  // Shows `filter` on the active pixel layer; false without one or a canvas.
  bool installLayerFilter(photodoc::ColorFilterRef filter);

  RasterSession& session_;
};

}  // namespace skiabridge
