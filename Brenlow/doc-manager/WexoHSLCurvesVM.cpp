/*
 * Turns edits of the hue, saturation and luminance curves into a temporary preview and then into
 * document steps. An edit changes `curves` and schedules a preview; where it lands depends on
 * `target`, which refreshHistograms() resolves from the active layer. With an adjustment target
 * commitLayer() stores the curves in that layer, and with a pixel target apply() writes them into
 * the pixels. Both end the preview before they change the document. `seededLayer` remembers whose
 * stored curves are loaded, so that a refresh does not overwrite an edit in progress.
 */
#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "platform/timer.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "raster-engine/adjustments/hsl_curves_block.h"

namespace brenlow {

namespace {

constexpr int kRGBMode = 3, kPixelLayer = 1;
constexpr std::int64_t kHistogramSide = 224;

std::string two_decimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// A number typed with a comma or a full stop; none when it does not read whole.
std::optional<double> typed_number(std::string text) {
  // from_chars reads only a full stop as the decimal sign, whatever the locale, so "0,25" becomes
  // 0.25. "1,234.5" becomes "1.234.5" and is refused below, because reading stops at the second
  // stop.
  std::replace(text.begin(), text.end(), ',', '.');
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // An end short of the text means trailing characters, so "12px" gives nothing. from_chars
  // accepts "inf" and "nan", hence the finite check.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

WexoHSLCurvesVM::Histograms WexoHSLCurvesVM::zeroHistograms() {
  return {std::vector<std::uint32_t>(256, 0), std::vector<std::uint32_t>(256, 0), std::vector<std::uint32_t>(256, 0)};
}

WexoHSLCurvesVM& WexoHSLCurvesVM::shared() {
  // Never deleted, so its timer and observer token are not torn down during static destruction at
  // exit.
  static WexoHSLCurvesVM* vm = new WexoHSLCurvesVM();
  return *vm;
}

WexoHSLCurvesVM::WexoHSLCurvesVM() : WexoRasterPaletteVM(std::chrono::milliseconds(150)) {
  display_observer_ = watchDisplayChanges([this](std::uint64_t view) { displayDidChange(view); });
  paletteVisible = shownAs("HSL Curves");
}

// `selected` is an index into the current mode's curve. It is dropped on a switch because the same
// index would name an unrelated point of the next curve, or none.
void WexoHSLCurvesVM::setMode(WexoHSLCurveMode next) {
  if (mode() == next) return;
  mode.set(next);
  publish_changed(selected, std::optional<std::size_t>());
}

// The index is stored unchecked. The text fields and deletePoint() compare it with the curve's
// size before they use it.
void WexoHSLCurvesVM::select(std::optional<std::size_t> index) { publish_changed(selected, index); }

const std::vector<WexoHSLCurvePoint>& WexoHSLCurvesVM::currentCurve() const {
  // The mode's numeric value is the curve's place in the set, and paramsData() writes that place
  // into the layer. Renumbering the modes would show stored points under another mode.
  return curves()[static_cast<std::size_t>(mode())];
}

// Schedules no preview, unlike resetAllCurves(), so a caller that needs the picture updated must
// do that itself.
void WexoHSLCurvesVM::clearCurves() {
  if (curves() != WexoHSLCurveSet{}) curves.set({});
  publish_changed(selected, std::optional<std::size_t>());
}

void WexoHSLCurvesVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  // The expired test matters when both sides are null: they compare equal, yet a document that has
  // gone still has to be unbound. endPreview() comes before the reassignment so that it works on
  // the document the preview was armed on.
  if (doc.lock() != controller || doc.expired()) {
    endPreview();
    doc = controller;
    didRebind();
  }
  refresh_task.cancel();
  refreshHistograms();
}

void WexoHSLCurvesVM::refresh() {
  if (paletteVisible && !paletteVisible()) return;
  refreshHistograms();
}

// On a pixel layer the curves are unapplied work and are discarded. Those of an adjustment layer
// must stay: `seededLayer` still names it, so resolveTarget() would not load them again on
// reopening.
void WexoHSLCurvesVM::paletteDidClose() {
  if (target().kind == Target::Kind::pixel) clearCurves();
  endPreview();
}

// Appends without sorting, so existing indices stay valid and the new point's index is the old
// size: 2 for a curve that had two points. Only the preview is scheduled; the caller ends the edit
// with commitLayer().
std::size_t WexoHSLCurvesVM::addPoint(double x, double y) {
  const auto c = static_cast<std::size_t>(mode());
  std::size_t index = 0;
  curves.modify([&](WexoHSLCurveSet& set) {
    set[c].push_back({std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)});
    index = set[c].size() - 1;
  });
  schedulePreview();
  return index;
}

// The point is replaced in place, so its index holds even when it is moved past a neighbour. An
// index beyond the curve is ignored, and nothing is committed, which lets a drag call this
// repeatedly.
void WexoHSLCurvesVM::movePoint(std::size_t index, double x, double y) {
  const auto c = static_cast<std::size_t>(mode());
  if (index >= curves()[c].size()) return;
  curves.modify([&](WexoHSLCurveSet& set) { set[c][index] = {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)}; });
  schedulePreview();
}

void WexoHSLCurvesVM::deletePoint(std::size_t index) {
  const auto c = static_cast<std::size_t>(mode());
  if (index >= curves()[c].size()) return;
  curves.modify([&](WexoHSLCurveSet& set) { set[c].erase(set[c].begin() + static_cast<std::ptrdiff_t>(index)); });
  // Keeps the selection on the same point after the erase. If point 1 goes, a selection of 1 is
  // cleared, 3 becomes 2 and 0 stays.
  if (selected()) {
    if (*selected() == index) selected.set(std::nullopt);
    else if (*selected() > index) selected.set(*selected() - 1);
  }
  schedulePreview();
}

void WexoHSLCurvesVM::deleteSelectedPoint() {
  if (selected()) deletePoint(*selected());
  commitLayer();
}

void WexoHSLCurvesVM::addQuickPoint(double x) {
  // A height of 0.5 changes nothing by itself: outputText() gives it as a rotation of 0.00 or a
  // gain of 1.00.
  selected.set(addPoint(x, 0.5));
  commitLayer();
}

void WexoHSLCurvesVM::resetCurrentCurve() {
  curves.modify([&](WexoHSLCurveSet& set) { set[static_cast<std::size_t>(mode())].clear(); });
  publish_changed(selected, std::optional<std::size_t>());
  // The timer serves the pixel target, where commitLayer() returns at once. On an adjustment layer
  // commitLayer() cancels it again through endPreview().
  schedulePreview();
  commitLayer();
}

void WexoHSLCurvesVM::resetAllCurves() {
  curves.set({});
  publish_changed(selected, std::optional<std::size_t>());
  schedulePreview();
  commitLayer();
}

void WexoHSLCurvesVM::cancel() {
  resetAllCurves();
  if (hidePalette) hidePalette();
}

// Each call restarts the 60 ms wait, so a run of quick moves yields one preview after the last of
// them. The weak pointer stops a late timer from touching `this` once the object is gone.
void WexoHSLCurvesVM::schedulePreview() {
  preview_task_.cancel();
  std::weak_ptr<bool> alive = alive_;
  preview_task_ = platform::Timer::once(std::chrono::milliseconds(60), [this, alive] {
    if (alive.lock()) runPreview();
  });
}

void WexoHSLCurvesVM::runPreview() {
  skiabridge::RasterSession* m = model();
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!m || !controller) return;
  if (target().kind == Target::Kind::adjustment) {
    // The flag is only ever raised here. A failed preview leaves it as it was, so an earlier one
    // that is still showing can be cleared later.
    if (m->adjustments().previewAdjustment("hsl-curves", paramsData(), target().layer)) previewArmed_ = true;
  } else if (target().kind == Target::Kind::pixel) {
    // Identity curves have nothing to show, so any earlier preview is taken down instead of being
    // replaced.
    if (isIdentity()) {
      endPreview();
      return;
    }
    std::array<double, 4> visible{};
    // Without a bound view the rectangle stays all zeros, and previewRectangle() settles the area
    // from that and the document's size.
    if (auto view = m->boundView()) view->divuzVisibleDocumentRect(visible.data());
    const std::array<double, 4> rect = WexoAdjustCommands::previewRectangle(visible, static_cast<double>(m->cols()),
                                                                           static_cast<double>(m->rows()));
    const std::vector<float> tables = lookupTables();
    if (m->adjustments().previewHSLCurvesWithTables(tables.data(), rect[0], rect[1], rect[2], rect[3]))
      previewArmed_ = true;
  }
}

// The timer is cancelled before the flag is tested, since a preview may be pending while none is
// armed; otherwise it would appear after the caller had finished. The flag drops even when the
// document has gone.
void WexoHSLCurvesVM::endPreview() {
  preview_task_.cancel();
  if (!previewArmed_) return;
  previewArmed_ = false;
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (controller && controller->raster().divuz_model()) controller->raster().divuz_model()->tonal().clearPreview();
}

// Packs the computed tables together with the points behind them. The points let loadCurves()
// restore an editable curve; each carries its curve's number, so a point on curve 2 is stored as
// 2, x, y.
std::vector<std::uint8_t> WexoHSLCurvesVM::paramsData() const {
  const std::vector<float> tables = lookupTables();
  std::vector<photodoc::pixel_ops::HSLCurvePoint> points;
  for (int c = 0; c < kHSLCurveCount; ++c) {
    for (const WexoHSLCurvePoint& p : curves()[static_cast<std::size_t>(c)])
      points.push_back({static_cast<std::uint16_t>(c), static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return photodoc::pixel_ops::hsl_curves_params_from_tables(tables.data(), points.empty() ? nullptr : points.data(),
                                                             points.size());
}

void WexoHSLCurvesVM::loadCurves(skiabridge::RasterSession& m, std::uint64_t layer) {
  // Clearing first means that absent, empty or unreadable parameters leave empty curves, not those
  // of the layer loaded before.
  clearCurves();
  std::optional<std::vector<std::uint8_t>> bytes = m.adjustments().adjustmentLayerParams(layer);
  if (!bytes || bytes->empty()) return;
  // read_hsl_curves_file() needs room for the tables, 6 × 256 = 1536 floats, but they are not
  // used: lookupTables() computes them afresh from the points.
  std::vector<float> scratch(static_cast<std::size_t>(kHSLCurveCount) * 256);
  std::vector<photodoc::pixel_ops::HSLCurvePoint> points;
  if (!photodoc::read_hsl_curves_file(bytes->data(), bytes->size(), scratch.data(), &points)) return;
  std::vector<float> triples;
  for (const auto& p : points) triples.insert(triples.end(), {static_cast<float>(p.curve), p.x, p.y});
  curves.set(hslCurvesFromPointList(triples));
}

void WexoHSLCurvesVM::resolveTarget(skiabridge::RasterSession& m) {
  const std::uint64_t id = m.layers().activeLayerId();
  Target next;
  if (id != 0 && m.adjustments().adjustmentLayerKind(id) == "hsl-curves") {
    // Loads only when a different layer becomes active. Reloading at every refresh would replace
    // curves that have been edited but not yet committed.
    if (id != seededLayer) {
      endPreview();
      loadCurves(m, id);
      seededLayer = id;
    }
    next = {Target::Kind::adjustment, id};
  } else {
    // Curves that came from an adjustment layer must not carry over to a pixel layer, where they
    // would be previewed and could be applied. Curves begun on a pixel layer survive a change to
    // another one, because `seededLayer` is then 0.
    if (seededLayer != 0) {
      endPreview();
      clearCurves();
      seededLayer = 0;
    }
    if (m.mode() == kRGBMode && m.activeLayerKind() == kPixelLayer) next = {Target::Kind::pixel, 0};
  }
  publish_changed(target, next);
}

void WexoHSLCurvesVM::refreshHistograms() {
  refresh_task.cancel();
  skiabridge::RasterSession* m = model();
  if (!m) {
    publish_changed(canApply, false);
    publish_changed(target, Target{});
    // Forgetting the layer makes resolveTarget() load its curves again when a document returns,
    // even if the id is the same.
    seededLayer = 0;
    publish_changed(histograms, zeroHistograms());
    return;
  }
  // Has to come first: `canApply` follows from the target it publishes.
  resolveTarget(*m);
  publish_changed(canApply, target().kind == Target::Kind::pixel);
  // The displayed picture, the palette's own preview included: the after state.
  std::optional<skiabridge::TonalPreviews::ScopeComposite> composite = m->tonal().displayedCompositeRGBA(kHistogramSide);
  if (!composite || composite->width <= 0 || composite->height <= 0) {
    publish_changed(histograms, zeroHistograms());
    return;
  }
  const WexoHSLHistograms counted = accumulateHSLHistograms(composite->rgba.data(), composite->width, composite->height);
  const Histograms next = {std::vector<std::uint32_t>(counted.hue.begin(), counted.hue.end()),
                           std::vector<std::uint32_t>(counted.saturation.begin(), counted.saturation.end()),
                           std::vector<std::uint32_t>(counted.luminance.begin(), counted.luminance.end())};
  publish_changed(histograms, next);
  const bool previewing = m->tonal().previewArmed();
  publish_changed(hasLivePreview, previewing);
  // The before histograms move only while no preview is armed, so during one they keep the last
  // count of the unpreviewed picture.
  if (!previewing) publish_changed(histogramsBefore, next);
}

// Does nothing for other targets, which lets every finished edit call it unconditionally.
void WexoHSLCurvesVM::commitLayer() {
  if (target().kind != Target::Kind::adjustment) return;
  skiabridge::RasterSession* m = model();
  if (!m) return;
  endPreview();
  std::string error;
  if (m->adjustments().updateAdjustmentLayer(target().layer, paramsData(), "HSL Curves Layer", &error)) {
    utilities::WexoDebugLog::log("layer", "HSL Curves Layer \u2014 palette");
  } else {
    reportFailure("HSL Curves Layer", error);
  }
}

void WexoHSLCurvesVM::apply() {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!controller || !controller->raster().divuz_model() || !canApply() || isIdentity()) return;
  endPreview();
  const std::vector<float> tables = lookupTables();
  std::string error;
  if (controller->raster().divuz_model()->adjustments().hslCurvesWithTables(tables.data(), &error)) {
    utilities::WexoDebugLog::log("image", "HSL Curves \u2014 " + controller->raster().divuz_model()->activeLayerName());
    // The pixels now contain the adjustment. Curves left in place would be previewed, and could be
    // applied, a second time on top of it. After a failure they are kept for another try.
    clearCurves();
    schedulePreview();
    commitLayer();
  } else {
    WexoErrorWindow::report("HSL Curves: " + (error.empty() ? std::string("the adjustment could not be applied") : error));
  }
}

std::optional<std::uint64_t> WexoHSLCurvesVM::createLayer() {
  skiabridge::RasterSession* m = model();
  if (!m || m->mode() != kRGBMode) return std::nullopt;
  endPreview();
  // From an adjustment layer the new layer starts neutral; from a pixel layer it takes over the
  // curves being edited.
  if (target().kind == Target::Kind::adjustment) clearCurves();
  std::string error;
  const std::uint64_t id = m->adjustments().newAdjustmentLayer("hsl-curves", paramsData(), "", &error);
  if (id == 0) {
    reportFailure("New Adjustment Layer", error);
    return std::nullopt;
  }
  // Marks the new layer as loaded, since `curves` already holds what was stored in it. The next
  // refresh then keeps them.
  seededLayer = id;
  utilities::WexoDebugLog::log("layer", "New Adjustment Layer \u2014 hsl-curves (palette)");
  return id;
}

std::vector<double> WexoHSLCurvesVM::samples(WexoHSLCurveMode which) const {
  return hslCurveSamples(which, curves()[static_cast<std::size_t>(which)]);
}

// A hue position of 0.5 reads "180.00"; on the other axes it reads "0.50".
std::string WexoHSLCurvesVM::inputText() const {
  if (!selected() || *selected() >= currentCurve().size()) return {};
  const double x = currentCurve()[*selected()].x;
  return two_decimals(isHueMode(mode()) ? x * 360 : x);
}

std::string WexoHSLCurvesVM::outputText() const {
  if (!selected() || *selected() >= currentCurve().size()) return {};
  const double y = currentCurve()[*selected()].y;
  // A height of 0.75 reads "45.00" as a rotation and "1.50" as a gain.
  return two_decimals(mode() == WexoHSLCurveMode::hueVsHue ? (y - 0.5) * 180 : 2 * y);
}

void WexoHSLCurvesVM::commitInput(const std::string& text) {
  if (!selected() || *selected() >= currentCurve().size()) return;
  const std::optional<double> number = typed_number(text);
  if (!number) return;
  double x = *number;
  // Hue is a circle, so degrees wrap: 370 becomes 10°, and -90 gives -0.25, then 0.75, which is
  // 270°. 360 itself becomes 0. Other axes do not wrap; movePoint() clamps them to 0 to 1.
  if (isHueMode(mode())) {
    const double f = x / 360;
    x = f - std::trunc(f);
    if (x < 0) x += 1;
  }
  movePoint(*selected(), x, currentCurve()[*selected()].y);
  commitLayer();
}

void WexoHSLCurvesVM::commitOutput(const std::string& text) {
  if (!selected() || *selected() >= currentCurve().size()) return;
  const std::optional<double> number = typed_number(text);
  if (!number) return;
  // The inverse of outputText(): a rotation of 45 or a gain of 1.5 both give 0.75. movePoint()
  // clamps the result, which limits rotations to ±90 and gains to 0 to 2.
  const double y = mode() == WexoHSLCurveMode::hueVsHue ? *number / 180 + 0.5 : *number * 0.5;
  movePoint(*selected(), currentCurve()[*selected()].x, y);
  commitLayer();
}

void WexoHSLCurvesVM::displayDidChange(std::uint64_t view) { refreshForDisplay(view, paletteVisible); }

}  // namespace brenlow
