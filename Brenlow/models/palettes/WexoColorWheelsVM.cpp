/*
 * Drives the Color Wheels palette for one document, which it holds weakly and locks again for each
 * operation. retarget() decides what the controls act on: an active Color Wheels adjustment layer,
 * whose stored values are loaded and then written back after edits, or a pixel layer, which
 * changes only on apply(). Edits made through the wheel setters pass through valuesChanged(),
 * which schedules the preview and, for an adjustment layer, the write. Switching documents must
 * finish pending work on the old document before the pointer moves.
 */
#include "Brenlow/models/palettes/WexoColorWheelsVM.h"

#include <cmath>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

constexpr int kRGBMode = 3;
constexpr int kCMYKMode = 4;
constexpr int kLabMode = 5;
constexpr int kPixelLayerKind = 1;

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

// Allocated once and not deleted, so no destructor runs at exit while timers or observers may
// still refer to it.
WexoColorWheelsVM& WexoColorWheelsVM::shared() {
  static WexoColorWheelsVM* vm = new WexoColorWheelsVM();
  return *vm;
}

void WexoColorWheelsVM::bind(const std::shared_ptr<skiabridge::RasterSession>& model) {
  if (doc_.lock() != model) doc_ = model;
  retarget();
}

// settle() and endPreview() both reach the document through doc_, so they must run before it is
// replaced; afterwards the pending write and the clearing of the preview would go to the new
// document.
void WexoColorWheelsVM::switchDocument(const std::shared_ptr<skiabridge::RasterSession>& model) {
  if (doc_.lock() == model) return;
  settle();
  endPreview();
  doc_ = model;
  retarget();
}

// Notices from a document other than the bound one are ignored; one is adopted only when no live
// document is bound.
void WexoColorWheelsVM::documentDidChange(const std::shared_ptr<skiabridge::RasterSession>& model) {
  std::shared_ptr<skiabridge::RasterSession> current = doc_.lock();
  if (current && current != model) return;
  if (!current) doc_ = model;
  retarget();
}

// An adjustment layer keeps its edits, so they are written out; unapplied pixel-layer edits are
// discarded.
void WexoColorWheelsVM::settle() {
  if (target_.adjustment) {
    flushLayerWrite();
  } else {
    resetAll();
  }
}

void WexoColorWheelsVM::flushLayerWrite() {
  // The write happens now, so the delayed one would only repeat it.
  commitTask_.cancel();
  updateLayer();
}

void WexoColorWheelsVM::retarget() {
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!m || !m->hasDocument()) {
    isDivuz_.set(false);
    canApply_.set(false);
    chromaEnabled_.set(false);
    layerName_.set({});
    statusNote_.set("No photo document");
    target_ = {};
    seededAdjustment_ = 0;
    return;
  }
  isDivuz_.set(true);
  layerName_.set(m->activeLayerName());
  const int mode = m->mode();
  const bool unsupported = mode == kCMYKMode || mode == kLabMode;
  const std::string modeName = m->modeName();
  const std::uint64_t active = m->layers().activeLayerId();
  if (active != 0 && m->adjustments().adjustmentLayerKind(active) == kKind) {
    target_ = {true, active};
    canApply_.set(!unsupported);
    chromaEnabled_.set(mode == kRGBMode);
    // Loads only when the target layer changes. Later change notices for the same layer would
    // otherwise overwrite edits still waiting for their delayed write.
    if (active != seededAdjustment_) {
      load(active);
      seededAdjustment_ = active;
    }
    statusNote_.set(unsupported            ? modeName + " documents are not supported"
                    : mode == kRGBMode     ? std::string("Color Wheels adjustment layer")
                                           : "Color Wheels layer \u2014 tonal wheels only (" + modeName + ")");
    return;
  }
  target_ = {};
  // Forgetting the layer makes a return to it load its stored values again.
  seededAdjustment_ = 0;
  const bool qualifies = m->activeLayerKind() == kPixelLayerKind;
  canApply_.set(!unsupported && qualifies);
  chromaEnabled_.set(canApply_() && mode == kRGBMode);
  if (!qualifies) {
    statusNote_.set("Select a pixel layer");
  } else if (unsupported) {
    statusNote_.set(modeName + " documents are not supported");
  } else {
    statusNote_.set(mode == kRGBMode ? std::string() : "Tonal wheels only (" + modeName + ")");
  }
}

void WexoColorWheelsVM::setWheelPosition(int index, double x, double y) {
  if (index < 0 || index > 3) return;
  // Keeps the handle inside the unit circle without changing its direction: (3, 4) has length 5
  // and becomes (0.6, 0.8).
  const double length = std::hypot(x, y);
  if (length > 1) {
    x /= length;
    y /= length;
  }
  wheels_.modify([&](std::array<Wheel, 4>& w) {
    w[static_cast<std::size_t>(index)].x = round3(x);
    w[static_cast<std::size_t>(index)].y = round3(y);
  });
  valuesChanged();
}

// Grouped by field, not by wheel: four x, four y, four luma, four exp, four sat, then nine single
// values. The luma of wheel 2 is thus at 8 + 2 = 10. load() reads the same layout, so the two must
// change together.
std::array<double, 29> WexoColorWheelsVM::values() const {
  std::array<double, 29> v{};
  const std::array<Wheel, 4>& w = wheels_();
  for (std::size_t i = 0; i < 4; ++i) {
    v[i] = w[i].x;
    v[4 + i] = w[i].y;
    v[8 + i] = w[i].luma;
    v[12 + i] = w[i].exp;
    v[16 + i] = w[i].sat;
  }
  v[20] = range_[0];
  v[21] = range_[1];
  v[22] = range_[2];
  v[23] = temp_;
  v[24] = tint_;
  v[25] = hue_;
  v[26] = contrast_;
  v[27] = pivot_;
  v[28] = blackOfs_;
  return v;
}

std::vector<std::uint8_t> WexoColorWheelsVM::paramsData() const {
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  const std::array<double, 29> v = values();
  return adjustmentArgsJSON(kKind, m ? m->mode() : kRGBMode,
                            {{"values", nlohmann::json(std::vector<double>(v.begin(), v.end()))}});
}

// Range and pivot are not compared, so on a pixel layer a change to those alone counts as no
// adjustment.
bool WexoColorWheelsVM::isIdentity() const {
  for (const Wheel& w : wheels_())
    if (!(w == Wheel{})) return false;
  return temp_ == 0 && tint_ == 0 && hue_ == 0 && contrast_ == 1 && blackOfs_ == 0;
}

void WexoColorWheelsVM::load(std::uint64_t layer) {
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!m) return;
  const std::optional<std::vector<std::uint8_t>> bytes = m->adjustments().adjustmentLayerParams(layer);
  if (!bytes) return;
  const nlohmann::json record = adjustmentParamsObject(*bytes);
  if (!record.is_object()) return;
  auto entry = record.find("values");
  if (entry == record.end() || !entry->is_array() || entry->size() < 29) return;
  // All 29 numbers are checked into a local array first, so a damaged record leaves the current
  // values whole. The members are then set without valuesChanged(), so loading does not schedule a
  // write back.
  std::array<double, 29> v{};
  for (std::size_t i = 0; i < 29; ++i) {
    if (!(*entry)[i].is_number()) return;
    v[i] = (*entry)[i].get<double>();
  }
  std::array<Wheel, 4> w;
  for (std::size_t i = 0; i < 4; ++i) w[i] = {v[i], v[4 + i], v[8 + i], v[12 + i], v[16 + i]};
  wheels_.set(w);
  range_ = {v[20], v[21], v[22]};
  temp_ = v[23];
  tint_ = v[24];
  hue_ = v[25];
  contrast_ = v[26];
  pivot_ = v[27];
  blackOfs_ = v[28];
}

void WexoColorWheelsVM::resetAll() {
  wheels_.set({});
  range_ = kInitialRange;
  temp_ = tint_ = hue_ = 0;
  contrast_ = 1;
  pivot_ = 0;
  blackOfs_ = 0;
}

void WexoColorWheelsVM::resetWheel(int index) {
  if (index < 0 || index > 3) return;
  wheels_.modify([index](std::array<Wheel, 4>& w) { w[static_cast<std::size_t>(index)] = Wheel{}; });
  // The first three wheels each have a range entry; wheel 3 has none.
  if (index <= 2) range_[static_cast<std::size_t>(index)] = kInitialRange[static_cast<std::size_t>(index)];
  valuesChanged();
}

// The preview is due after 20 ms and the layer write after 220 ms, so the picture responds before
// the slower commit. A pixel layer gets no write here.
void WexoColorWheelsVM::valuesChanged() {
  previewTask_ = platform::Timer::once(std::chrono::milliseconds(20), [this] { applyPreview(); });
  if (!target_.adjustment) return;
  commitTask_ = platform::Timer::once(std::chrono::milliseconds(220), [this] { updateLayer(); });
}

void WexoColorWheelsVM::applyPreview() {
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!m || !previewEnabled_()) return;
  // Identity values are still previewed on an adjustment layer, because its stored settings may
  // differ from them. On a pixel layer identity means the untouched picture, so the preview is
  // removed instead.
  if (target_.adjustment) {
    if (m->adjustments().previewAdjustment(kKind, paramsData(), target_.layer)) previewArmed_ = true;
    return;
  }
  if (!canApply_()) return;
  if (isIdentity()) return endPreview();
  const std::array<double, 29> v = values();
  if (m->adjustments().previewColorWheels(v.data())) previewArmed_ = true;
}

void WexoColorWheelsVM::endPreview() {
  // Cancelled before the armed check, so that a preview still waiting on its timer cannot appear
  // after this call.
  previewTask_.cancel();
  if (!previewArmed_) return;
  previewArmed_ = false;
  if (std::shared_ptr<skiabridge::RasterSession> m = doc_.lock()) m->tonal().clearPreview();
}

void WexoColorWheelsVM::setPreviewEnabled(bool enabled) {
  if (previewEnabled_() == enabled) return;
  previewEnabled_.set(enabled);
  if (enabled) {
    valuesChanged();
  } else {
    endPreview();
  }
}

void WexoColorWheelsVM::updateLayer() {
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!target_.adjustment || !m || !m->hasDocument()) return;
  std::string error;
  if (!m->adjustments().updateAdjustmentLayer(target_.layer, paramsData(), "Color Wheels Layer", &error)) {
    statusNote_.set(error.empty() ? std::string("Color Wheels Layer update failed") : error);
  }
}

void WexoColorWheelsVM::apply() {
  if (target_.adjustment) return flushLayerWrite();
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!m || !canApply_() || isIdentity()) return;
  // The preview comes down before the command changes the pixels. Success resets the controls, so
  // a second press does not apply the same values again; failure keeps them for another try.
  endPreview();
  const std::array<double, 29> v = values();
  std::string error;
  if (m->adjustments().colorWheels(v.data(), "Color Wheels", &error)) {
    resetAll();
    retarget();
  } else {
    statusNote_.set(error.empty() ? std::string("Color Wheels failed") : error);
  }
}

// Returns the targeted adjustment layer if there is one, so a repeated call makes no second layer.
std::optional<std::uint64_t> WexoColorWheelsVM::createLayer() {
  if (target_.adjustment) return target_.layer;
  std::shared_ptr<skiabridge::RasterSession> m = doc_.lock();
  if (!m || !m->hasDocument()) return std::nullopt;
  std::string error;
  const std::uint64_t id = m->adjustments().newAdjustmentLayer(kKind, paramsData(), "", &error);
  if (id == 0) {
    statusNote_.set(error.empty() ? std::string("New Adjustment Layer failed") : error);
    return std::nullopt;
  }
  target_ = {true, id};
  // The controls already hold what the new layer was created with, so it is marked as seeded and
  // the next retarget() does not load it.
  seededAdjustment_ = id;
  utilities::WexoDebugLog::log("layer", "New Adjustment Layer \u2014 color-wheels (palette)");
  return id;
}

}  // namespace brenlow
