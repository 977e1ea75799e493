/*
 * Collects the numbers of one transform, packs them into a JSON dictionary in params() and hands
 * that to the opener's callbacks. The uniform, preview and axis setters end in sendPreview, while
 * sx, sy and angle are plain fields whose changes stay unseen until someone calls sendPreview. ok,
 * copy, cancel and disappeared set ended_, which silences sendPreview for good.
 */
#include "Brenlow/models/dialogs/WexoTransformPreviewDialog.h"

#include <utility>

#include "platform/user_defaults.h"

namespace brenlow {

WexoTransformPreviewDialog::WexoTransformPreviewDialog(std::string kind, std::function<void()> onCancel,
                                                       std::function<void(const std::optional<Params>&)> onPreview,
                                                       std::function<void(const Params&, bool)> onCommit,
                                                       std::function<void(bool)> onScaleStrokes,
                                                       platform::UserDefaults& defaults)
    : kind(std::move(kind)),
      on_cancel_(std::move(onCancel)),
      on_preview_(std::move(onPreview)),
      on_commit_(std::move(onCommit)),
      on_scale_strokes_(std::move(onScaleStrokes)),
      defaults_(defaults) {}

std::string WexoTransformPreviewDialog::title() const {
  if (kind == "rotate") return "Rotate";
  if (kind == "reflect") return "Reflect";
  if (kind == "shear") return "Shear";
  return "Scale";
}

WexoTransformPreviewDialog::Params WexoTransformPreviewDialog::params() const {
  Params p = {{"kind", kind}};
  if (kind == "scale") {
    p["sx"] = sx;
    // sy keeps its own number while uniform: with sx 150 and sy 80 both go out as 150, and
    // switching uniform off brings the 80 back.
    p["sy"] = uniform_ ? sx : sy;
  } else if (kind == "rotate") {
    p["angle"] = angle;
  } else if (kind == "reflect") {
    p["axis"] = axis_;
  } else if (kind == "shear") {
    p["angle"] = angle;
    p["axis"] = axis_;
  }
  return p;
}

bool WexoTransformPreviewDialog::scaleStrokes() const {
  const nlohmann::json stored = defaults_.get_json(kScaleStrokesKey);
  return stored.is_boolean() ? stored.get<bool>() : true;
}

void WexoTransformPreviewDialog::setUniform(bool on) {
  uniform_ = on;
  sendPreview();
}

void WexoTransformPreviewDialog::setPreview(bool on) {
  preview_ = on;
  sendPreview();
}

void WexoTransformPreviewDialog::setAxis(const std::string& axis) {
  axis_ = axis;
  sendPreview();
}

void WexoTransformPreviewDialog::setScaleStrokes(bool on) {
  defaults_.set(kScaleStrokesKey, on);
  if (on_scale_strokes_) on_scale_strokes_(on);
}

void WexoTransformPreviewDialog::sendPreview() const {
  if (!on_preview_ || ended_) return;
  if (preview_) {
    on_preview_(params());
  } else {
    on_preview_(std::nullopt);
  }
}

void WexoTransformPreviewDialog::ok() const {
  // Set before the callback, so a field that reports during the commit cannot open a new preview.
  // No drop is sent here; disappeared() sends it.
  ended_ = true;
  if (on_commit_) on_commit_(params(), false);
}

void WexoTransformPreviewDialog::copy() const {
  ended_ = true;
  // The preview is dropped before the commit, so the copy is not made while it still shows.
  if (on_preview_) on_preview_(std::nullopt);
  if (on_commit_) on_commit_(params(), true);
}

void WexoTransformPreviewDialog::cancel() const {
  ended_ = true;
  if (on_preview_) on_preview_(std::nullopt);
  if (on_cancel_) on_cancel_();
}

void WexoTransformPreviewDialog::disappeared() const {
  ended_ = true;
  // Calls the callback directly because sendPreview is silent once ended_ is set. After copy or
  // cancel this is a second drop, so the callback must accept a repeated one.
  if (on_preview_) on_preview_(std::nullopt);
}

}  // namespace brenlow
