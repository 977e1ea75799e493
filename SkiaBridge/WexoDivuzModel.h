#pragma once

// The facade of one raster document: the document session
// (raster-facade/raster_session.h), which hands out the jobs, made through
// create(); beside it the process-wide hooks and the tables and conversions
// that need no document. Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/histogram.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/filters/subject_masks.h"
#include "SkiaBridge/values/WexoDivuzChannelInfo.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/values/WexoDivuzLayerInfo.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/path_data.h"
#include "SkiaBridge/values/WexoDivuzPathInfo.h"
#include "SkiaBridge/values/WexoDivuzPathThumbnail.h"
#include "SkiaBridge/values/WexoDivuzSizeInfo.h"
#include "SkiaBridge/values/WexoFilterArgs.h"
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"
#include "SkiaBridge/values/WexoDivuzDocumentFeatures.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace photodoc::filters {
struct FilterSpec;
}  // namespace photodoc::filters

namespace skiabridge {

class WexoDivuzCanvas;

class WexoDivuzModel final : public RasterSession {
 public:
  // A model with a history and no document.
  static std::shared_ptr<WexoDivuzModel> create();
  // Installs the process-wide file hooks (the TIFF reader's foreign
  // decoder); create() runs it once before the first model exists.
  static void initializeClass();

  void bindToSkiaView(const std::shared_ptr<WexoDivuzCanvas>& view);
  void unbindFromSkiaView();

  static int maxColumns() { return photodoc::kMaxDocumentWidth; }
  static std::int64_t maxRows() { return 32767; }
  static bool fastFiltersEnabled() { return true; }
  static void setFastFiltersEnabled(bool enabled);
  static double perfNowMs();
  static void perfLog(const std::string& line);
  // Display title of a blend key; "Normal" for an unknown one.
  static std::string blendName(const std::string& key);
  // The dialog records of Frequency Separation and Seamless Clone; null
  // for any other id.
  static const photodoc::filters::FilterSpec* retouchCommandSpec(const std::string& commandId);
  static WexoDivuzConvertOptions defaultConvertOptions() { return {}; }

  // Tone tables and statistics for the adjustment dialogs; no document is
  // needed. Tables are 256 bytes (768 for red, green, blue; 1,024 for the
  // Arbitrary Map maps master, red, green, blue); an empty result means none.
  static std::uint8_t toneGrayRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // Six numbers: black, gray, white, output black, output white, gamma x 100.
  static std::vector<std::uint8_t> toneLevelsBandTable(const std::vector<std::int64_t>& band);
  // Six numbers per band, up to four bands: master, red, green, blue.
  static std::vector<std::uint8_t> toneLevelsRGBTables(const std::vector<std::int64_t>& bands);
  // `table` unchanged unless it holds 256 bytes.
  static std::vector<std::uint8_t> toneSmoothedTable(const std::vector<std::uint8_t>& table, std::int64_t radius,
                                                     std::int64_t passes, bool wrap);
  // Control points x0, y0, x1, y1, ...; a trailing odd number is ignored.
  static std::vector<std::uint8_t> toneCurveTable(const std::vector<std::int64_t>& points);
  static std::vector<std::uint8_t> toneArbitraryMapsFromFileData(const std::vector<std::uint8_t>& data, bool isColor);
  static std::vector<std::uint8_t> toneFileDataFromArbitraryMaps(const std::vector<std::uint8_t>& maps);
  // Keys "total", and as far as they exist "mean", "median", "stdDev" (both
  // x 100), "levelCount" and "percentile" (1/10000); up to 256 counts.
  static std::map<std::string, std::uint64_t> toneHistogramStatistics(const std::vector<std::uint64_t>& counts,
                                                                      std::int64_t level);

  // Units: 0 pixels, 1 inches, 2 cm, 3 mm, 4 points, 5 picas; any other
  // value is pixels.
  static std::string unitName(std::int64_t unit);
  static double pxToUnit(double pixels, std::int64_t unit, double dpi);
  static double unitToPx(double value, std::int64_t unit, double dpi);
  // [rows, cols] keeping the aspect ratio; the driving side at least 1.
  static std::vector<std::int32_t> fitDimensions(std::int64_t rows, std::int64_t cols, std::int64_t newRows,
                                                 std::int64_t newCols, bool heightDrives);
  static double autoResolutionForScreenLPI(double lpi, std::int64_t quality, double printerDPI);

 private:
  WexoDivuzModel() = default;
  // The compositor's vector-mask hook and the TIFF/PSD path hooks; run once
  // by initializeClass().
  static void installPathHooks();
};

}  // namespace skiabridge
