/*
 * Turns moves of a band's input and output levels into live previews and, when a gesture ends,
 * into a stored adjustment layer or a Levels command on the pixels. refreshForced reads the
 * session and publishes target, titles, bands and histograms; the setters change the selected band
 * and call preview; commit writes the bands according to the target's kind. isEditing is the gate
 * these share: dragChanged raises it, a refresh returns early while it is up, and commit and reset
 * lower it first. A drag therefore has to end in dragEnded, or the palette stops following the
 * document.
 */
#include "Brenlow/doc-manager/WexoLevelsVM.h"

#include <algorithm>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include <nlohmann/json.hpp>
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/adjustments/levels_arithmetic.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

// The first four are compared with the session's mode(), but kPixelLayer is compared with
// activeLayerKind().
constexpr int kBitmapMode = 0, kIndexedMode = 2, kRGBMode = 3, kCMYKMode = 4, kPixelLayer = 1;

}  // namespace

// The band is a copy, and b, w, l and h hold its levels before the move, so a case limits the new
// value against the opposite handle as it stood.
WexoAdjLevelsBandValue levelsBandWithLevel(WexoAdjLevelsBandValue band, LevelsControlField field, std::int32_t v) {
  const std::int32_t b = band.blackLevel, w = band.whiteLevel, l = band.lowLevel, h = band.highLevel;
  switch (field) {
    case LevelsControlField::black:
      // With white at 200, a value of 250 becomes 198. A white below 3 leaves no room for a black
      // of 1 or more, so black goes to 0.
      band.blackLevel = v < 1 || w < 3 ? 0 : std::min(v, w - 2);
      band.grayLevel = levelsGrayFromGamma(band.blackLevel, band.whiteLevel, band.gamma);
      break;
    case LevelsControlField::gray: {
      // With black 100 and white 200, gray is held to 101..199: 50 gives 101 and 250 gives 199.
      // Capping black at 253 keeps lo at 254 or less.
      const std::int32_t lo = std::min(b, 253) + 1;
      band.grayLevel = std::min(std::max(w - 1, lo), std::max(v, lo));
      // Has to follow the limiting above, so that gamma matches the gray actually kept and not the
      // one asked for.
      band.gamma = levelsGammaFromGray(band.blackLevel, band.grayLevel, band.whiteLevel);
      break;
    }
    case LevelsControlField::white:
      // With black at 100, any value up to 102 gives 102, 103 stays and 300 gives 255. A black
      // above 253 has no room for the gap, so white goes to 255.
      band.whiteLevel = b > 253 ? 255 : (v > b + 2 ? std::min(v, 255) : b + 2);
      band.grayLevel = levelsGrayFromGamma(band.blackLevel, band.whiteLevel, band.gamma);
      break;
    // Low may equal high: with high at 200, 220 gives 200 and -5 gives 0.
    case LevelsControlField::low: band.lowLevel = std::min(h, std::max(v, 0)); break;
    // A value at or below low stops at low, so with low at 50 a high of 30 becomes 50.
    case LevelsControlField::high: band.highLevel = v > l ? std::min(v, 255) : std::min(l, 255); break;
  }
  return band;
}

// Builds the band from a default one by replaying the stored values as moves, so the same limits
// apply as in a drag. White and high are set twice: once to give black and low their ceiling, and
// again to be tested against the black and low that resulted. With white at 100, a stored black of
// 200 becomes 98; with high at 50, a stored low of 200 becomes 50.
WexoAdjLevelsBandValue clampedLevelsBand(const WexoAdjLevelsBandValue& stored) {
  WexoAdjLevelsBandValue band;
  // Gamma is in hundredths, so the range is 0.10 to 99.99. It is set first because the black and
  // white moves derive gray from it.
  band.gamma = std::clamp(stored.gamma, 10, 9999);
  band = levelsBandWithLevel(band, LevelsControlField::white, std::clamp(stored.whiteLevel, 0, 255));
  band = levelsBandWithLevel(band, LevelsControlField::black, std::clamp(stored.blackLevel, 0, 255));
  band = levelsBandWithLevel(band, LevelsControlField::white, std::clamp(stored.whiteLevel, 0, 255));
  band = levelsBandWithLevel(band, LevelsControlField::high, std::clamp(stored.highLevel, 0, 255));
  band = levelsBandWithLevel(band, LevelsControlField::low, std::clamp(stored.lowLevel, 0, 255));
  band = levelsBandWithLevel(band, LevelsControlField::high, std::clamp(stored.highLevel, 0, 255));
  // Gray comes from the stored gamma, as the layer draws it.
  band.grayLevel = levelsGrayFromGamma(band.blackLevel, band.whiteLevel, band.gamma);
  return band;
}

// Made on the first call and not deleted, so references to it stay valid until the process ends.
WexoLevelsVM& WexoLevelsVM::shared() {
  static WexoLevelsVM* vm = new WexoLevelsVM();
  return *vm;
}

// Both hooks are plain function members that can be replaced or emptied; the places that call them
// test for an empty one first.
WexoLevelsVM::WexoLevelsVM() {
  paletteVisible = shownAs("Levels");
  handKeyboardToDocument = [] {
    if (WexoPaletteHost* palettes = WexoPaletteHost::current()) palettes->handKeyboardToDocument();
  };
}

// selectedBand can lie outside the current titles, so readers go through this clamp: 4 with three
// titles gives 2. Without titles it gives 0, which is why callers still compare the index with the
// size of bands.
std::int64_t WexoLevelsVM::selectedIndex() const {
  const auto n = static_cast<std::int64_t>(channelTitles().size());
  if (n == 0) return 0;
  return std::clamp<std::int64_t>(selectedBand(), 0, n - 1);
}

WexoAdjLevelsBandValue WexoLevelsVM::displayedBand() const {
  const auto i = static_cast<std::size_t>(selectedIndex());
  return i < bands().size() ? bands()[i] : WexoAdjLevelsBandValue{};
}

// The whole set is normalized before one channel is picked; an index without a histogram gives 256
// empty bins.
std::vector<std::uint32_t> WexoLevelsVM::displayedHistogram() const {
  const std::vector<std::vector<std::uint32_t>> all = normalizedHistogramBins(histograms());
  const auto i = static_cast<std::size_t>(selectedIndex());
  return i < all.size() ? all[i] : std::vector<std::uint32_t>(256, 0);
}

WexoLevelsValues WexoLevelsVM::currentValues() const {
  WexoLevelsValues values;
  const auto i = static_cast<std::size_t>(selectedIndex());
  if (i < bands().size()) {
    const WexoAdjLevelsBandValue& b = bands()[i];
    values.inputLow = b.blackLevel;
    values.inputHigh = b.whiteLevel;
    // Bands keep gamma in hundredths while the dialog's values want the factor: 120 becomes 1.2.
    values.gamma = b.gamma / 100.0;
    values.outputLow = b.lowLevel;
    values.outputHigh = b.highLevel;
  }
  // Band 0 becomes channel -1 and band 1 channel 0, whether or not there is a master row; the
  // pixel commands are handed hasMasterRow beside these values.
  values.channel = static_cast<std::int64_t>(i) - 1;
  values.bands = bands();
  return values;
}

void WexoLevelsVM::selectBand(std::int64_t band) { publish_changed(selectedBand, band); }

// Binding null counts as a rebind even when nothing was bound, because of the expired test. The
// refresh runs for an unchanged window too, and does not ask whether the palette is visible.
void WexoLevelsVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  if (doc.lock() != controller || doc.expired()) {
    doc = controller;
    didRebind();
  }
  refreshForced();
}

// A refresh that meets a hidden palette leaves stale_ set, while one that meets a drag leaves no
// mark.
void WexoLevelsVM::refresh() {
  if (isEditing) return;
  if (paletteVisible && !paletteVisible()) {
    stale_ = true;
    return;
  }
  refreshForced();
}

// Leaves one gray channel with an empty histogram and a default band, so the views still have a
// band 0 to show. selectedBand is not touched; selectedIndex clamps it.
void WexoLevelsVM::clear() {
  publish_changed(target, Target{});
  publish_changed(targetLabel, std::string());
  publish_changed(channelTitles, std::vector<std::string>{"Gray"});
  publish_changed(histograms, std::vector<std::vector<std::uint32_t>>{std::vector<std::uint32_t>(256, 0)});
  publish_changed(bands, std::vector<WexoAdjLevelsBandValue>{WexoAdjLevelsBandValue{}});
}

void WexoLevelsVM::refreshForced() {
  // Cancelled before the editing test, so a pending refresh is dropped even when this call then
  // returns.
  refresh_task.cancel();
  if (isEditing) return;
  stale_ = false;
  skiabridge::RasterSession* m = model();
  std::optional<WexoLevelsConfiguration> configuration =
      m ? WexoAdjustCommands::levelsConfiguration(m->mode(), m->channelCount()) : std::nullopt;
  if (!m || !configuration) {
    clear();
    return;
  }
  // Set before the histograms are asked for, since it decides their first channel.
  hasMasterRow = m->mode() == kRGBMode || m->mode() == kCMYKMode;
  const std::vector<std::string>& titles = configuration->channelTitles;
  const std::size_t n = std::max<std::size_t>(titles.size(), 1);
  Target next;
  std::vector<WexoAdjLevelsBandValue> nextBands;
  const std::uint64_t active = m->layers().activeLayerId();
  if (active != 0 && m->adjustments().adjustmentLayerKind(active) == "levels") {
    next = {Target::Kind::adjustment, active};
    // Stays a null value when the layer has no stored parameters, which sends it to the default
    // bands below.
    nlohmann::json params;
    if (auto bytes = m->adjustments().adjustmentLayerParams(active)) params = adjustmentParamsObject(*bytes);
    if (params.is_object()) {
      nextBands = levelsBandValues(params, n);
      // Stored bands are shown inside the rules the handles keep.
      for (WexoAdjLevelsBandValue& band : nextBands) band = clampedLevelsBand(band);
    } else {
      nextBands.assign(n, WexoAdjLevelsBandValue{});
    }
  } else if (m->activeLayerKind() == kPixelLayer && m->mode() != kBitmapMode && m->mode() != kIndexedMode) {
    next = {Target::Kind::pixel, 0};
    // A pixel layer stores no levels, so each refresh puts it back to default bands; commit relies
    // on this after applying.
    nextBands.assign(n, WexoAdjLevelsBandValue{});
  } else {
    clear();
    return;
  }
  // A selection of the whole image counts as none.
  const bool restricted = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  std::vector<std::vector<std::uint32_t>> nextHistograms;
  // Starting at -1 with a master row puts the composite at index 0, in line with band 0.
  if (auto records = m->tonal().compositeHistogramsForChannels(hasMasterRow ? -1 : 0, static_cast<std::int64_t>(n), restricted)) {
    for (const auto& record : *records) nextHistograms.emplace_back(record.bins, record.bins + 256);
  }
  // Also covers a failed request: each band then gets 256 empty bins.
  nextHistograms.resize(n, std::vector<std::uint32_t>(256, 0));
  publish_changed(target, next);
  publish_changed(channelTitles, titles);
  // Done before the bands are published, so their observers find a selection that exists.
  if (selectedBand() >= static_cast<std::int64_t>(titles.size())) selectedBand.set(0);
  publish_changed(bands, nextBands);
  publish_changed(histograms, nextHistograms);
  publish_changed(targetLabel, m->activeLayerName());
}

void WexoLevelsVM::setLevel(std::int32_t value, LevelsControlField field) {
  const auto i = static_cast<std::size_t>(selectedIndex());
  if (i >= bands().size()) return;
  bands.modify([&](std::vector<WexoAdjLevelsBandValue>& all) { all[i] = levelsBandWithLevel(all[i], field, value); });
  preview();
}

// Takes hundredths, so 150 means 1.50; grayInputForGamma changes the band in place.
void WexoLevelsVM::setGamma(std::int32_t hundredths) {
  const auto i = static_cast<std::size_t>(selectedIndex());
  if (i >= bands().size()) return;
  bands.modify([&](std::vector<WexoAdjLevelsBandValue>& all) { grayInputForGamma(hundredths, all[i]); });
  preview();
}

// A pixel target previews through the window's adjustment commands, an adjustment target directly
// on the session with its layer id. With no target nothing happens.
void WexoLevelsVM::preview() {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!controller) return;
  if (target().kind == Target::Kind::pixel) {
    controller->roads().raster_command_roads().adjustCommands().previewLevels(currentValues(), hasMasterRow);
  } else if (target().kind == Target::Kind::adjustment) {
    skiabridge::RasterSession* m = model();
    if (!m) return;
    m->adjustments().previewAdjustment("levels", levelsBandRows(currentValues(), m->mode(), channelTitles().size()),
                                       target().layer);
  }
}

void WexoLevelsVM::commit() {
  // Lowered first, or the refreshForced after a pixel commit would return without doing anything.
  isEditing = false;
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::RasterSession* m = model();
  if (!controller || !m) return;
  if (levelsBandsError(bands())) {
    // Only stored values can break the rules; the preview must not outlive
    // the refusal.
    m->tonal().clearPreview();
    if (target().kind == Target::Kind::adjustment)
      WexoErrorWindow::report("Levels Layer: the stored levels are out of range");
    return;
  }
  if (target().kind == Target::Kind::adjustment) {
    m->tonal().clearPreview();
    std::string error;
    if (m->adjustments().updateAdjustmentLayer(target().layer,
                                               levelsBandRows(currentValues(), m->mode(), channelTitles().size()),
                                               "Levels Layer", &error)) {
      utilities::WexoDebugLog::log("layer", "Levels Layer \u2014 palette");
    } else {
      reportFailure("Levels Layer", error.empty() ? "The adjustment layer could not be updated." : error);
    }
  } else if (target().kind == Target::Kind::pixel) {
    controller->roads().raster_command_roads().adjustCommands().applyLevels(currentValues(), hasMasterRow);
    // Puts the bands back to default and reads the histograms of the changed pixels; without it
    // the next gesture would start from levels already applied.
    refreshForced();
  }
}

// For an adjustment layer the default bands are committed like any edit. For a pixel layer nothing
// has been applied yet, so dropping the preview is enough.
void WexoLevelsVM::reset() {
  isEditing = false;
  bands.set(std::vector<WexoAdjLevelsBandValue>(std::max<std::size_t>(channelTitles().size(), 1), WexoAdjLevelsBandValue{}));
  if (target().kind == Target::Kind::adjustment) {
    commit();
  } else if (target().kind == Target::Kind::pixel) {
    std::shared_ptr<WexoWindowSession> controller = boundDoc();
    skiabridge::RasterSession* m = model();
    if (!controller || !m) return;
    m->tonal().clearPreview();
    controller->dialogs().previews().divuz_is_processing = false;
    controller->document().doc_state_memo().forget();
  }
}

// Puts the bands tried out on a pixel layer into a new adjustment layer instead of applying them.
// The checks come before any change, so a refusal leaves the edit and its preview as they were.
void WexoLevelsVM::newLayer() {
  if (target().kind != Target::Kind::pixel) return;
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::RasterSession* m = model();
  if (!controller || !m || levelsBandsError(bands())) return;
  isEditing = false;
  m->tonal().clearPreview();
  controller->dialogs().previews().divuz_is_processing = false;
  controller->document().doc_state_memo().forget();
  std::string error;
  const std::uint64_t id = m->adjustments().newAdjustmentLayer(
      "levels", levelsBandRows(currentValues(), m->mode(), channelTitles().size()), "", &error);
  if (id != 0) {
    utilities::WexoDebugLog::log("layer", "New Adjustment Layer \u2014 levels (palette)");
  } else {
    reportFailure("New Adjustment Layer", error.empty() ? "The adjustment layer could not be created." : error);
  }
}

void WexoLevelsVM::dragChanged(LevelsControlField field, std::int32_t value, bool showClipping) {
  isEditing = true;
  const bool clipField = field == LevelsControlField::black || field == LevelsControlField::white;
  skiabridge::RasterSession* m = model();
  const auto i = static_cast<std::size_t>(selectedIndex());
  // The ordinary path also takes over when showClipping goes off in mid-drag, so the clipping view
  // is ended before the result is previewed.
  if (!showClipping || !clipField || !m || i >= bands().size()) {
    endClipPreview();
    setLevel(value, field);
    return;
  }
  // Changes the band without setLevel, whose preview would replace the clipping view.
  bands.modify([&](std::vector<WexoAdjLevelsBandValue>& all) { all[i] = levelsBandWithLevel(all[i], field, value); });
  const WexoAdjLevelsBandValue& band = bands()[i];
  // The clipped tones of the band's own channel (the composite for band 0
  // of RGB and CMYK).
  const auto channel = static_cast<std::int32_t>(hasMasterRow ? static_cast<std::int64_t>(i) - 1 : static_cast<std::int64_t>(i));
  // With a master row band 1 is channel 0; without one band 0 is. A false result means no clipping
  // view is up, and the normal preview steps in.
  clipping_ = m->tonal().previewLevelsClipping(band.blackLevel, band.whiteLevel, channel);
  if (!clipping_) preview();
}

// Clears the preview only if it is the clipping one, so an ordinary preview survives the call.
void WexoLevelsVM::endClipPreview() {
  if (!clipping_) return;
  clipping_ = false;
  if (skiabridge::RasterSession* m = model()) m->tonal().clearPreview();
}

void WexoLevelsVM::dragEnded() {
  endClipPreview();
  commit();
  if (handKeyboardToDocument) handKeyboardToDocument();
}

// The parsed number passes through the same limits as a drag, so 300 typed for white becomes 255.
// The edit is committed at once, since no drag end will follow.
void WexoLevelsVM::commitLevelText(LevelsControlField field, const std::string& text) {
  const std::optional<std::int64_t> n = parseWholeNumberText(text);
  if (!n) return;
  setLevel(static_cast<std::int32_t>(*n), field);
  commit();
  if (handKeyboardToDocument) handKeyboardToDocument();
}

void WexoLevelsVM::commitGammaText(const std::string& text) {
  const std::optional<std::int32_t> gamma = levelsGammaHundredths(text);
  if (!gamma) return;
  setGamma(*gamma);
  commit();
  if (handKeyboardToDocument) handKeyboardToDocument();
}

}  // namespace brenlow
