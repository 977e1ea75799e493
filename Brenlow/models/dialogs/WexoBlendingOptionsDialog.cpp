/*
 * Keeps the blending values of one layer and sends them out as one bundle. Each setter drops a
 * value equal to the stored one, otherwise stores it and calls edited(), which previews and then
 * tells the widget. Preview and OK build their bundle in the same send(), so both report the same
 * state in the same form. The Blend If settings arrive and leave as a flat list but are held as a
 * channel name and two sets of handles.
 */
#include "Brenlow/models/dialogs/WexoBlendingOptionsDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/dialogs/layer_dialog_numbers.h"

namespace brenlow {

namespace {
// 120 becomes 100 and −5 becomes 0. Values that are not finite become 100; a NaN let through would
// never equal the stored value, so the setters would see a change every time.
double percent(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 100.0; }
}  // namespace

const std::vector<std::string>& WexoBlendingOptionsDialog::blendIfChannels() {
  static const std::vector<std::string> channels = {"Gray", "Red", "Green", "Blue"};
  return channels;
}

const std::vector<std::string>& WexoBlendingOptionsDialog::knockoutChoices() {
  static const std::vector<std::string> choices = {"None", "Shallow", "Deep"};
  return choices;
}

const std::vector<std::int64_t>& WexoBlendingOptionsDialog::defaultBlendIf() {
  // Channel Gray, then for both bars the two black-point halves at 0 and the two white-point
  // halves at 255.
  static const std::vector<std::int64_t> list = {0, 0, 0, 255, 255, 0, 0, 255, 255};
  return list;
}

WexoBlendingOptionsDialog::WexoBlendingOptionsDialog(std::string layerName_, bool isGroup_, Values onOK,
                                                     std::function<void()> onCancel, Values onPreview,
                                                     std::string blendKey, double opacity, double fillOpacity,
                                                     std::vector<std::int64_t> blendIf)
    : layerName(std::move(layerName_)),
      isGroup(isGroup_),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)),
      on_preview_(std::move(onPreview)),
      blend_key_(std::move(blendKey)),
      opacity_(percent(opacity)),
      fill_opacity_(percent(fillOpacity)) {
  // Must come before the reads below, which go up to index 8. Entries beyond the ninth are
  // ignored.
  if (blendIf.size() < 9) blendIf = defaultBlendIf();
  // Clamped because it is used as an index: 7 opens as Blue and −1 as Gray. The handle values are
  // taken over unchecked.
  const std::int64_t channel = std::clamp<std::int64_t>(blendIf[0], 0, 3);
  blend_if_channel_ = blendIfChannels()[static_cast<std::size_t>(channel)];
  this_layer_ = {blendIf[1], blendIf[2], blendIf[3], blendIf[4]};
  underlying_ = {blendIf[5], blendIf[6], blendIf[7], blendIf[8]};
}

// Reached only after a real change, so a widget that writes the same values back from changed does
// not start a loop.
void WexoBlendingOptionsDialog::edited() {
  preview();
  if (changed) changed();
}

void WexoBlendingOptionsDialog::setBlendKey(std::string key) {
  if (key == blend_key_) return;
  blend_key_ = std::move(key);
  edited();
}

void WexoBlendingOptionsDialog::setOpacity(double value) {
  // Limited before the comparison, so 150 at an opacity of 100 is no change and causes no preview.
  value = percent(value);
  if (value == opacity_) return;
  opacity_ = value;
  edited();
}

void WexoBlendingOptionsDialog::setFillOpacity(double value) {
  value = percent(value);
  if (value == fill_opacity_) return;
  fill_opacity_ = value;
  edited();
}

void WexoBlendingOptionsDialog::setBlendIfChannel(std::string channel) {
  if (channel == blend_if_channel_) return;
  blend_if_channel_ = std::move(channel);
  edited();
}

void WexoBlendingOptionsDialog::setThisLayer(WexoBlendIfValues values) {
  if (values == this_layer_) return;
  this_layer_ = values;
  edited();
}

void WexoBlendingOptionsDialog::setUnderlying(WexoBlendIfValues values) {
  if (values == underlying_) return;
  underlying_ = values;
  edited();
}

std::string WexoBlendingOptionsDialog::percentText(double value) { return percentFieldText(value); }

void WexoBlendingOptionsDialog::setOpacityText(const std::string& text) {
  // Going through setOpacity applies the same limits and no-change test as for a number.
  // Unreadable text returns without calling changed.
  if (std::optional<double> value = parsePercentFieldText(text)) setOpacity(*value);
}

void WexoBlendingOptionsDialog::setFillOpacityText(const std::string& text) {
  if (std::optional<double> value = parsePercentFieldText(text)) setFillOpacity(*value);
}

std::vector<std::int64_t> WexoBlendingOptionsDialog::blendIfArray() const {
  const auto& channels = blendIfChannels();
  const auto found = std::find(channels.begin(), channels.end(), blend_if_channel_);
  // setBlendIfChannel stores any name, so one that is not in the list is sent as 0, Gray.
  const std::int64_t channel = found == channels.end() ? 0 : found - channels.begin();
  return {channel,           this_layer_.lowA,  this_layer_.lowB,  this_layer_.highA, this_layer_.highB,
          underlying_.lowA,  underlying_.lowB,  underlying_.highA, underlying_.highB};
}

// Opacities keep their fractions in the dialog and are rounded only here, halves upward: 49.5 goes
// out as 50. An unset callback is skipped.
void WexoBlendingOptionsDialog::send(const Values& to) const {
  if (to) {
    to(blend_key_, static_cast<std::int64_t>(std::round(opacity_)), static_cast<std::int64_t>(std::round(fill_opacity_)),
       blendIfArray());
  }
}

void WexoBlendingOptionsDialog::preview() const { send(on_preview_); }
void WexoBlendingOptionsDialog::commit() const { send(on_ok_); }
// Hands back no values and does not itself send the opening ones again after a preview.
void WexoBlendingOptionsDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
