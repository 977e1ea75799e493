// Image ▸ Arbitrary Map and the Histogram dialog of WexoAdjustCommands.
#include <algorithm>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"
#include "Brenlow/models/dialogs/WexoHistogramDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

namespace {

constexpr int kModeRGB = 3;
constexpr int kModeIndexed = 2;
constexpr int kModeCMYK = 4;

// Tells bandHistograms() whether to include a composite row. Indexed mode has none here, although
// it does get colour bands in the Arbitrary Map dialog.
bool has_composite_row(int mode) { return mode == kModeRGB || mode == kModeCMYK; }

// Writes the table as a JSON array of numbers, one per byte and in the same order, so the step's
// arguments carry exactly what was applied.
nlohmann::json recorded_maps(const std::vector<std::uint8_t>& bytes) {
  nlohmann::json values = nlohmann::json::array();
  for (std::uint8_t v : bytes) values.push_back(static_cast<int>(v));
  return values;
}

}  // namespace

// RGB is answered first with its own titles; other modes go through the Levels configuration. No
// configuration means no histogram for that mode, while a configuration without titles means the
// grey ones.
std::optional<std::vector<std::string>> WexoAdjustCommands::histogramChannelTitles(int mode,
                                                                                   std::int64_t channelCount) {
  if (mode == kModeRGB) return histogramChannelTitlesRGB();
  std::optional<WexoLevelsConfiguration> bands = levelsConfiguration(mode, channelCount);
  if (!bands) return std::nullopt;
  if (bands->channelTitles.empty()) return channelTitlesGray();
  return bands->channelTitles;
}

void WexoAdjustCommands::showArbitraryMap() {
  if (!canOpen(nullptr)) return;
  auto m = model();
  WexoArbitraryMapConfiguration configuration;
  // Each opening starts from identity maps, so nothing carries over from an earlier use of the
  // dialog.
  configuration.maps = WexoAdjArbitraryMaps::identity();
  configuration.selectedBand = ArbitraryMapPanelBand::master;
  // A targeted mask or channel is one plane: it takes the master map alone.
  configuration.showsColorBands =
      (m->mode() == kModeRGB || m->mode() == kModeIndexed) && m->channelsAndMasks().activePaintTarget() == 0;
  configuration.previousPoint = {0, 0};
  configuration.previousCanvasPoint = {0, 255};
  configuration.title = "Arbitrary Map";
  // The dialog owns these closures, so they hold the commands object weakly: they do not keep it
  // alive, and they do nothing once it is gone.
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoArbitraryMapDialog::Closures closures;
  closures.onPreview = [weak](const WexoArbitraryMapValues& v) {
    auto self = weak.lock();
    // Asks for the model again on each preview instead of capturing the one from opening time,
    // which may no longer be current.
    auto m = self ? self->model() : nullptr;
    if (!m) return;
    const std::vector<std::uint8_t> bytes = v.maps.joined();
    self->previewDone(m->adjustments().previewArbitraryMap(bytes.data()));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak](const WexoArbitraryMapValues& v) {
    auto self = weak.lock();
    if (!self) return;
    const std::vector<std::uint8_t> bytes = v.maps.joined();
    // The same bytes go into the recorded arguments and into the job. The job captures its own
    // copy, so it does not depend on this closure's local vector.
    self->applyAdjustment(
        "Arbitrary Map", "bq_adjust", {{"op", "arbitrary_map"}, {"maps", recorded_maps(bytes)}}, false,
        [bytes](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().arbitraryMap(bytes.data(), e); });
  };
  closures.onCancel = cancelClosure(nullptr);
  auto dialog = std::make_shared<WexoArbitraryMapDialog>(configuration, std::move(closures));
  // Without a presentation hook nothing is shown, and the dialog is released when this function
  // returns.
  if (hooks_.presentArbitraryMap) hooks_.presentArbitraryMap(dialog, [] {});
}

void WexoAdjustCommands::showHistogram() {
  auto m = model();
  if (!m) return;
  if (m->activeLayerKind() != 1) {
    utilities::QiroLogger::shared().warning("Adjust: the active layer is not a pixel layer");
    return;
  }
  // The titles are settled before any counting, since they decide both whether the mode is
  // supported and how many bands to ask for.
  std::optional<std::vector<std::string>> titles = histogramChannelTitles(m->mode(), m->channelCount());
  if (!titles) {
    utilities::QiroLogger::shared().warning("Histogram: not available for this document (" + m->modeName() + ")");
    return;
  }
  // A selection covering the whole image is treated like no selection, so the counts are then not
  // limited to it.
  const bool selectionOnly = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  WexoHistogramConfiguration configuration;
  configuration.documentTitle = hooks_.documentTitle ? hooks_.documentTitle() : std::string();
  if (configuration.documentTitle.empty()) configuration.documentTitle = "Untitled";
  configuration.channelTitles = *titles;
  // The number of titles sets the number of bands requested. Keep both from the same source, or
  // labels and histograms would no longer match.
  configuration.histograms = bandHistograms(*m, titles->size(), has_composite_row(m->mode()), selectionOnly);
  configuration.histograms.bands = normalizedHistogramBins(configuration.histograms.bands);
  // With a single title there is no band to choose, so the controls stay hidden.
  configuration.showsBandControls = titles->size() > 1;
  configuration.title = "Histogram";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  // The close callback also holds the commands object weakly, so closing the dialog after that
  // object is gone has no effect.
  auto dialog = std::make_shared<WexoHistogramDialog>(std::move(configuration), [weak] {
    if (auto self = weak.lock()) self->close();
  });
  if (hooks_.presentHistogram) hooks_.presentHistogram(dialog, [] {});
}

}  // namespace brenlow
