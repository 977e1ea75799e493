/*
 * Models of three effect dialogs that hold their fields and pass them to callbacks, skipping a
 * callback that is not set. Offset Path converts its distance to points on the way out, and
 * Arrowheads passes its markers as they are. Adjust Colors sends both its previews and its OK
 * through effective(), so the two agree.
 */
#include "Brenlow/models/dialogs/WexoVectorEffectDialogs.h"

#include <utility>

namespace brenlow {

WexoOffsetPathDialog::WexoOffsetPathDialog(std::function<void()> onCancel, OK onOK, utilities::WexoSetupUnits units)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)), units(units) {}

void WexoOffsetPathDialog::ok() const {
  // The field itself stays in the dialog's unit: with a unit of 72 points, an offset of 2 goes out
  // as 144.
  if (on_ok_) on_ok_(offset * utilities::wexo_setup_unit(units).points_per_unit, join);
}

const std::array<WexoDialogOption, 3>& offset_path_joins() {
  static constexpr std::array<WexoDialogOption, 3> kJoins{
      {{"Miter", "miter"}, {"Round", "round"}, {"Bevel", "bevel"}}};
  return kJoins;
}

WexoArrowheadsDialog::WexoArrowheadsDialog(std::function<void()> onCancel, OK onOK)
    : WexoEffectDialogClosures(std::move(onCancel), std::move(onOK)) {}

const std::array<WexoDialogOption, 3>& WexoArrowheadsDialog::options() {
  static constexpr std::array<WexoDialogOption, 3> kOptions{
      {{"None", "none"}, {"Arrow", "arrow"}, {"Circle", "circle"}}};
  return kOptions;
}

void WexoArrowheadsDialog::ok() const {
  if (on_ok_) on_ok_(start, end);
}

WexoAdjustColorsDialog::WexoAdjustColorsDialog(bool saturateOnly, std::function<void()> onCancel, Triple onOK,
                                               Triple onPreview)
    : saturateOnly(saturateOnly),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      on_preview_(std::move(onPreview)) {}

void WexoAdjustColorsDialog::set(double& field, double value) {
  // The three setters share this path, and a field that reports the same number again causes no
  // new preview.
  if (field == value) return;
  field = value;
  if (!on_preview_) return;
  const Values v = effective();
  on_preview_(v.hue, v.saturation, v.brightness);
}

void WexoAdjustColorsDialog::setHue(double value) { set(hue_, value); }
void WexoAdjustColorsDialog::setSaturation(double value) { set(saturation_, value); }
void WexoAdjustColorsDialog::setBrightness(double value) { set(brightness_, value); }

WexoAdjustColorsDialog::Values WexoAdjustColorsDialog::effective() const {
  // The stored hue and brightness are kept but masked: hue 30 with saturation 20 goes out as 0,
  // 20, 0.
  if (saturateOnly) return {0, saturation_, 0};
  return {hue_, saturation_, brightness_};
}

void WexoAdjustColorsDialog::ok() const {
  if (!on_ok_) return;
  const Values v = effective();
  on_ok_(v.hue, v.saturation, v.brightness);
}

void WexoAdjustColorsDialog::cancel() const {
  // No preview call is made here, so taking back a shown preview is left to this callback.
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
