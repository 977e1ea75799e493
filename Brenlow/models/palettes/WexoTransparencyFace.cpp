/*
 * Keeps an editable copy of the selection's opacity, blend mode and knockout flag and passes edits
 * to the engine. The follower feeds selection records into sync, which uses the same setters as
 * the controls, and each setter stores its value and then runs a change handler. Two flags decide
 * what a handler sends: syncing_ silences all three, and opacity previews also need dragging_. A
 * slider gesture must run press, changes, then release or cancel, because the press opens the undo
 * step that the other two close. The engine is looked up through a weak pointer at each use, so it
 * may go away at any time.
 */
#include "Brenlow/models/palettes/WexoTransparencyFace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"

namespace brenlow {

const std::vector<WexoTransparencyFace::BlendMode>& WexoTransparencyFace::blendModes() {
  static const std::vector<BlendMode> modes = {
      {"Normal", "normal"},         {"Multiply", "multiply"},     {"Screen", "screen"},
      {"Overlay", "overlay"},       {"Darken", "darken"},         {"Lighten", "lighten"},
      {"Color Dodge", "color-dodge"}, {"Color Burn", "color-burn"}, {"Hard Light", "hard-light"},
      {"Soft Light", "soft-light"}, {"Difference", "difference"}, {"Exclusion", "exclusion"},
      {"Hue", "hue"},               {"Saturation", "saturation"}, {"Color", "color"},
      {"Luminosity", "luminosity"},
  };
  return modes;
}

const std::map<std::string, std::string>& WexoTransparencyFace::legacyBlendLabels() {
  static const std::map<std::string, std::string> labels = {
      {"clear", "Clear"},       {"src", "Src"},           {"dst", "Dst"},         {"src-over", "Src Over"},
      {"dst-over", "Dst Over"}, {"src-in", "Src In"},     {"dst-in", "Dst In"},   {"src-out", "Src Out"},
      {"dst-out", "Dst Out"},   {"src-atop", "Src ATop"}, {"dst-atop", "Dst ATop"}, {"xor", "Xor"},
      {"plus", "Plus"},         {"modulate", "Modulate"},
  };
  return labels;
}

WexoTransparencyFace::WexoTransparencyFace(std::shared_ptr<SVGInfoPanelVM> vm) : vm_(std::move(vm)) {
  follower_.emplace(vm_, [this](const std::optional<SVGSelectedPanel>& panel) { sync(panel); });
}

WexoTransparencyFace::~WexoTransparencyFace() {
  // The follower goes first, so no record can reach sync while the other members are being torn
  // down.
  follower_.reset();
  *alive_ = false;
}

std::vector<WexoTransparencyFace::PickerItem> WexoTransparencyFace::pickerItems() const {
  std::vector<PickerItem> items;
  if (blend_mode_ == "mixed") items.push_back({kMixedText, "mixed"});
  if (legacy_blend_) items.push_back({legacy_blend_->label, legacy_blend_->tag});
  for (const BlendMode& mode : blendModes()) items.push_back({mode.label, mode.value});
  return items;
}

std::string WexoTransparencyFace::opacityToolTip() const {
  return opacity_mixed_ ? "Mixed \u2014 the selected objects have different opacities. Type one to give them all the same."
                        : "Opacity, applied to every selected object.";
}

std::string WexoTransparencyFace::knockoutToolTip() const {
  return knockout_applies_ ? "Knockout Group \u2014 the objects inside the group hide each other instead of showing "
                             "through; the group still blends normally with what is behind it."
                           : "Knockout Group \u2014 select a group to use this (Object \u25b8 Group).";
}

void WexoTransparencyFace::setOpacity(double percent) {
  if (!std::isfinite(percent) || percent == opacity_) return;
  will_change();
  // The value is stored before the handler runs because the handler may call back in. With 130,
  // the state briefly holds 130, opacityChanged calls setOpacity(100), and that inner call stores
  // 100 and does the sending, if a drag is open.
  opacity_ = percent;
  opacityChanged(percent);
}

void WexoTransparencyFace::setBlendMode(const std::string& value) {
  if (value == blend_mode_) return;
  will_change();
  blend_mode_ = value;
  blendChanged(value);
}

void WexoTransparencyFace::setKnockout(bool on) {
  if (on == knockout_) return;
  will_change();
  knockout_ = on;
  knockoutChanged(on);
}

void WexoTransparencyFace::sync(const std::optional<SVGSelectedPanel>& panel) {
  if (!panel || !panel->has_selection) return;
  // The drag's own previews echo back; they must not move the knob.
  if (dragging_) return;
  will_change();
  // Must be set before the first setter below, or copying a record would send its values back to
  // the engine as edits.
  syncing_ = true;
  opacity_mixed_ = panel->opacity_mixed;
  // With mixed opacities the number stays at its previous value and only the flag tells the
  // controls about it. Otherwise a missing or non-finite opacity reads as 100.
  if (!opacity_mixed_) {
    const double shown = panel->opacity && std::isfinite(*panel->opacity) ? *panel->opacity : 100;
    setOpacity(shown);
  }
  const std::string blend = panel->blend.value_or("normal");
  const bool css = std::any_of(blendModes().begin(), blendModes().end(),
                               [&](const BlendMode& mode) { return mode.value == blend; });
  if (blend == "mixed" || css) {
    legacy_blend_.reset();
  } else {
    auto label = legacyBlendLabels().find(blend);
    // The tag keeps the engine's raw value. For example, "src-over" is labelled "Src Over (app
    // only)", while a value in neither table is labelled with its own text plus the suffix.
    legacy_blend_ = LegacyBlend{blend, (label == legacyBlendLabels().end() ? blend : label->second) + " (app only)"};
  }
  setBlendMode(blend);
  knockout_applies_ = panel->knockout_group.value_or(false);
  // Without a knockout group the flag is forced off. With one, a record that carries no knockout
  // value leaves the flag as it was.
  if (!knockout_applies_) {
    setKnockout(false);
  } else if (panel->knockout) {
    setKnockout(*panel->knockout);
  }
  // The handlers the copy set off have run and sent nothing; selecting
  // objects never makes an undo step.
  std::weak_ptr<bool> alive = alive_;
  // The flag falls in a later main-queue turn, and until then blend and knockout writes change
  // only this state. The face holds the sole strong reference to the token, so lock fails once the
  // face is gone and the callback touches nothing.
  platform::main_queue_post([this, alive] {
    if (alive.lock()) syncing_ = false;
  });
}

void WexoTransparencyFace::sliderEditingChanged(bool editing) {
  if (editing) {
    // A repeated press keeps the first starting opacity and does not open a second undo step.
    if (dragging_) return;
    will_change();
    dragging_ = true;
    drag_start_opacity_ = opacity_;
    if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->begin_undo("opacity");
    return;
  }
  // A release without its press has no gesture to close.
  if (!dragging_) return;
  will_change();
  dragging_ = false;
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) {
    // The release sends the final value with true, where the previews sent false, and only then
    // closes the step. Dragging from 100 to 40 gives begin_undo, previews with false, 40 with
    // true, then end_undo.
    engine->change_attribute("opacity", opacity_, true);
    engine->end_undo();
  }
}

void WexoTransparencyFace::cancelDrag() {
  if (!dragging_) return;
  will_change();
  dragging_ = false;
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->cancel_undo();
  // No drag is open now, so putting the knob back sends nothing.
  setOpacity(drag_start_opacity_);
}

void WexoTransparencyFace::commitTypedOpacity(double percent) {
  if (!std::isfinite(percent)) return;
  const double value = std::clamp(percent, 0.0, 100.0);
  setOpacity(value);
  // Sent even when setOpacity found no change: in a mixed selection the typed number may equal the
  // one already held, yet the objects still need it. A typed 150 is sent as 100.
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->change_attribute("opacity", value, true);
}

void WexoTransparencyFace::opacityChanged(double value) {
  const double clamped = std::clamp(value, 0.0, 100.0);
  if (clamped != value) {
    setOpacity(clamped);
    return;
  }
  // Outside a drag nothing is sent from here. A typed value is sent by commitTypedOpacity itself,
  // so it does not go out twice.
  if (syncing_ || !dragging_) return;
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->change_attribute("opacity", value, false);
}

void WexoTransparencyFace::blendChanged(const std::string& value) {
  // "mixed" describes a selection and is no blend mode, so picking that item changes nothing in
  // the document.
  if (syncing_ || value == "mixed") return;
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->set_blend_mode(value);
}

void WexoTransparencyFace::knockoutChanged(bool on) {
  if (syncing_) return;
  if (auto engine = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) engine->set_stroke_attr("knockout", on ? "on" : "off");
}

}  // namespace brenlow
