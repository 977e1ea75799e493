#pragma once

// The raster facade's tonal job: Invert and Levels, histograms, the tone
// tables of the adjustment dialogs, and the live previews that show a
// result on the bound canvas without touching the document (lookup tables
// routed by mode, per-plane tables, Levels clipping, blend modes, and the
// surrogate jobs behind them, run on one background queue). Main thread
// only; it reaches the document through the session that owns it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/histogram.h"

typedef struct _cairo_surface cairo_surface_t;

namespace photodoc {
class DivuzDocument;
struct ColorTable;
struct IRect;
class Plane8;
struct LevelsBand;
class RasterCompositor;
}  // namespace photodoc

namespace photodoc::pixel_ops {
struct LevelsParams;
struct SurrogatePreviewJob;
class SurrogatePreviewQueue;
}  // namespace photodoc::pixel_ops

namespace skiabridge {

class RasterSession;

class TonalPreviews {
 public:
  using SurrogateExecute = std::function<bool(const photodoc::pixel_ops::SurrogatePreviewJob&,
                                              std::vector<photodoc::Plane8>*, std::string*)>;

  explicit TonalPreviews(RasterSession& session);
  ~TonalPreviews();
  TonalPreviews(const TonalPreviews&) = delete;
  TonalPreviews& operator=(const TonalPreviews&) = delete;

  // Tonal commands: one History step each on the active pixel layer.
  // "This adjustment changes colour ..." when a mask or channel is targeted.
  bool rejectColorOnlyOnChannelTarget(std::string* error) const;
  bool invertActiveLayer(std::string* error);
  bool levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error);
  // Four bands: composite, red, green, blue; RGB documents only.
  bool levelsWithBands(const photodoc::LevelsBand* bands, std::string* error);

  // Histograms of the active pixel layer, or of the document's composite.
  std::optional<photodoc::pixel_ops::Histogram> histogramForChannel(std::int64_t channel, bool selectionOnly) const;
  std::optional<photodoc::pixel_ops::Histogram> compositeHistogramForChannel(std::int64_t channel,
                                                                           bool selectionOnly) const;
  // The composite of an RGB or Grayscale document as straight RGBA (four
  // bytes a pixel, rows one after another), sampled down so that its longer
  // side is at most `maxDimension`; none in the other modes or when nothing
  // composites.
  struct ScopeComposite {
    std::vector<std::uint8_t> rgba;
    std::int64_t width = 0, height = 0;
  };
  std::optional<ScopeComposite> scopeCompositeRGBA(std::int64_t maxDimension) const;
  // The picture the scopes read, in any mode: the document as the bound
  // canvas shows it (its armed previews included), drawn from the composite
  // and halved levels its compositor keeps, so a layered document is not
  // flattened again; without a canvas the whole document flattened and
  // scaled bilinearly. Sides are the document's times the scale rounded to
  // the nearest pixel, at least 1; fully transparent pixels are 0, 0, 0, 0.
  std::optional<ScopeComposite> displayedCompositeRGBA(std::int64_t maxDimension) const;
  // Channels first ... first + count - 1 of one composite; a channel that
  // cannot be counted gives a zero record.
  std::optional<std::vector<photodoc::pixel_ops::Histogram>> compositeHistogramsForChannels(std::int64_t first,
                                                                                           std::int64_t count,
                                                                                           bool selectionOnly) const;

  // The bound canvas's compositor when that canvas shows the document.
  photodoc::RasterCompositor* boundCompositor() const;
  // Whether a table preview keeps to the selection: something short of the
  // whole image is selected.
  bool previewRestrictFlag() const;
  bool previewRGBLUT(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                     bool restrictToSelection);
  bool previewLevelsWithParams(const photodoc::pixel_ops::LevelsParams& params);
  bool previewLevelsWithBands(const photodoc::LevelsBand* bands);
  // Paints tones at or beyond the thresholds red; channel 0 to 2 or the composite.
  bool previewLevelsClipping(std::int32_t blackThreshold, std::int32_t whiteThreshold, std::int32_t channel);
  // The blend-mode preview of one layer; not ended by clearPreview().
  bool previewLayer(std::uint64_t layerId, const std::string& blendKey);
  void clearBlendPreview();
  bool blendPreviewArmed() const { return blendPreviewArmed_; }

  // Shared preview routes: three tables routed by mode, per-plane tables
  // for CMYK and Lab, and surrogate jobs on the background queue, whose
  // results reach the canvas only while they are the latest job.
  bool previewLUT(const photodoc::ColorTable& tables, std::int32_t channel);
  bool usesPlaneTablePreview() const;
  bool previewPlaneLUT(const photodoc::ColorTable& tables, std::int32_t channel);
  bool previewPlaneTables(const std::vector<std::vector<std::uint8_t>>& tables);
  // A tonal table on the targeted layer mask or alpha channel, shown as the
  // apply would leave it (inside the selection by its coverage, a mask grown
  // to the canvas): a mask in the composite and in its view, an alpha
  // channel while it is shown; false for the layer's own pixels.
  bool previewChannelTargetTable(const std::uint8_t* table);
  bool armSurrogatePreviewFor(std::uint64_t layerId, photodoc::fast::ByteRowFn map, double x, double y,
                              double width, double height, bool identity);
  bool armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height, bool allPlanes,
                          bool identity, SurrogateExecute execute);
  // How many samples a canvas preview computes: half again the canvas's
  // backing pixels, within fixed bounds.
  std::int64_t previewPixelBudget() const;

  // Ends every table, planes and filter preview and forgets pending ones.
  void clearPreview();
  bool previewArmed() const { return previewArmed_; }
  // A preview reached the canvas's compositor: clearPreview() ends it.
  void notePreviewShown();
  // Tells the bound canvas to draw its previews again.
  void previewDidChange();
  // Another document was adopted; the canvas was unbound first, so nothing
  // on it is cleared.
  void documentAdopted();

 private:
  // The flattened document scaled into `target` (width × height, ARGB32).
  static bool drawFlattened(const photodoc::DivuzDocument& doc, cairo_surface_t* target, int width, int height);
  // `table` over the target's values in `area` (document pixels), blended
  // by the selection's coverage, into `out` (area-sized).
  void fillTargetPreview(const std::uint8_t* table, const std::function<std::uint8_t(std::int32_t, std::int32_t)>& valueAt,
                         const photodoc::IRect& area, photodoc::Plane8& out) const;

  RasterSession& session_;
  bool previewArmed_ = false;
  bool blendPreviewArmed_ = false;
  // The mask preview rides the compositor's mask-transform slot.
  bool maskPreviewShown_ = false;
  bool alphaPreviewShown_ = false;
  std::unique_ptr<photodoc::pixel_ops::SurrogatePreviewQueue> surrogateQueue_;
};

// The tone tables and statistics of the adjustment dialogs; no document is
// needed. Tables are 256 bytes (768 for red, green, blue; 1,024 for the
// Arbitrary Map maps master, red, green, blue); an empty result means none.
std::uint8_t tone_gray_red(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Six numbers: black, gray, white, output black, output white, gamma x 100.
std::vector<std::uint8_t> tone_levels_band_table(const std::vector<std::int64_t>& band);
// Six numbers per band, up to four bands: master, red, green, blue.
std::vector<std::uint8_t> tone_levels_rgb_tables(const std::vector<std::int64_t>& bands);
// `table` unchanged unless it holds 256 bytes.
std::vector<std::uint8_t> tone_smoothed_table(const std::vector<std::uint8_t>& table, std::int64_t radius,
                                              std::int64_t passes, bool wrap);
// Control points x0, y0, x1, y1, ...; a trailing odd number is ignored.
std::vector<std::uint8_t> tone_curve_table(const std::vector<std::int64_t>& points);
std::vector<std::uint8_t> tone_arbitrary_maps_from_file_data(const std::vector<std::uint8_t>& data, bool isColor);
std::vector<std::uint8_t> tone_file_data_from_arbitrary_maps(const std::vector<std::uint8_t>& maps);
// Keys "total", and as far as they exist "mean", "median", "stdDev" (both
// x 100), "levelCount" and "percentile" (1/10000); up to 256 counts.
std::map<std::string, std::uint64_t> tone_histogram_statistics(const std::vector<std::uint64_t>& counts,
                                                               std::int64_t level);

}  // namespace skiabridge
