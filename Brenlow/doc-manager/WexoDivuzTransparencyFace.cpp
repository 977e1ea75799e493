/*
 * Keeps the percent shown by the opacity controls apart from the 0 to 255 opacity held by the
 * layers model. setOpacity changes the shown value alone, while commitOpacity, setActiveBlendKey
 * and previewBlend look up the active row afresh and send its id to the model. Changes come back
 * through followActiveRow, which compares the row with the id and opacity stored by the last
 * syncOpacity.
 */
#include "Brenlow/doc-manager/WexoDivuzTransparencyFace.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brenlow {

WexoDivuzTransparencyFace::WexoDivuzTransparencyFace(std::shared_ptr<WexoDivuzLayersVM> vm) : vm_(std::move(vm)) {
  syncOpacity();
}

std::optional<WexoDivuzLayersVM::Row> WexoDivuzTransparencyFace::activeRow() const {
  return vm_ ? vm_->activeRow() : std::nullopt;
}

bool WexoDivuzTransparencyFace::editable() const {
  const std::optional<WexoDivuzLayersVM::Row> row = activeRow();
  return row && !row->isBackground;
}

std::string WexoDivuzTransparencyFace::helpText() const {
  const std::optional<WexoDivuzLayersVM::Row> row = activeRow();
  if (!row) {
    return "Transparency \u2014 sets the opacity and blend mode of the ACTIVE LAYER. Select a layer in the Layers "
           "palette first.";
  }
  if (row->isBackground) {
    return "Transparency \u2014 the Background layer is always opaque and Normal. Convert it with Layer \u25b8 New "
           "\u25b8 Layer From Background\u2026 to change its opacity or blend mode.";
  }
  return "Transparency \u2014 sets the opacity and blend mode of the ACTIVE LAYER (the one highlighted in the Layers "
         "palette): pixel layers, placed images, groups and adjustment layers. It is the same control as the Layers "
         "palette header. It does not act on a selection or on single pixels \u2014 use Edit \u25b8 Fill or a layer "
         "mask for those.";
}

std::string WexoDivuzTransparencyFace::activeBlendKey() const {
  const std::optional<WexoDivuzLayersVM::Row> row = activeRow();
  return row ? row->blendKey : std::string("normal");
}

void WexoDivuzTransparencyFace::setActiveBlendKey(const std::string& key) {
  if (const std::optional<WexoDivuzLayersVM::Row> row = activeRow()) vm_->setBlendKey(key, row->layerId);
}

void WexoDivuzTransparencyFace::previewBlend(const std::optional<std::string>& key) {
  if (const std::optional<WexoDivuzLayersVM::Row> row = activeRow()) vm_->previewActiveLayerBlend(row->layerId, key);
}

void WexoDivuzTransparencyFace::setOpacity(double percent) {
  if (!std::isfinite(percent)) return;
  const double value = std::clamp(percent, 0.0, 100.0);
  // An unchanged value returns before will_change(), so repeated slider positions send no notice.
  if (value == opacity_) return;
  will_change();
  opacity_ = value;
}

void WexoDivuzTransparencyFace::commitOpacity(double percent) {
  if (!std::isfinite(percent)) return;
  if (const std::optional<WexoDivuzLayersVM::Row> row = activeRow())
    vm_->setOpacityPercent(roundedPercent(percent), row->layerId);
}

void WexoDivuzTransparencyFace::syncOpacity() {
  const std::optional<WexoDivuzLayersVM::Row> row = activeRow();
  // Stored before the early return below: a new row with the same percent must still be
  // remembered, or followActiveRow would find a difference on each call.
  followed_ = row ? std::optional(std::make_pair(row->layerId, row->opacity)) : std::nullopt;
  const double shown = row ? percentOfLayerOpacity(row->opacity) : 100;
  if (shown == opacity_) return;
  will_change();
  opacity_ = shown;
}

void WexoDivuzTransparencyFace::followActiveRow() {
  const std::optional<WexoDivuzLayersVM::Row> row = activeRow();
  const auto now = row ? std::optional(std::make_pair(row->layerId, row->opacity)) : std::nullopt;
  // A slider drag alters opacity_ but not the row, so the pair still matches and the dragged value
  // is not overwritten.
  if (now != followed_) syncOpacity();
}

double WexoDivuzTransparencyFace::percentOfLayerOpacity(int opacity) {
  // Neighbouring opacities can share a percent: 127 (49.8) and 128 (50.2) both show 50.
  return std::round(std::clamp(opacity, 0, 255) * 100.0 / 255.0);
}

// The result runs from -1 to 101: 49.5 gives 50 and 250 gives 101. NaN would pass through the
// clamp, so callers must turn it away first, as commitOpacity does.
std::int64_t WexoDivuzTransparencyFace::roundedPercent(double percent) {
  // Held in range first, so that any finite value rounds without overflow.
  return static_cast<std::int64_t>(std::round(std::clamp(percent, -1.0, 101.0)));
}

}  // namespace brenlow
