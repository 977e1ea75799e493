/*
 * Works out what two overlapping paint circles show and turns clicks and buttons into calls on the
 * paint model's delegate. The mixed, none and colour answers all derive from a target's paint
 * text, so the fallback for an empty paint is decided in one place. The active paint orders the
 * circles in the vector face and decides where a quick paint lands. Engine calls lock the weakly
 * held delegate first and are skipped when it is gone; the raster face swaps and resets through
 * its callbacks instead.
 */
#include "Brenlow/models/controls/WexoFillStrokeProxy.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace brenlow {

namespace {

// `word` must be lower case, because folding is applied to `text` alone.
bool folded_equals(const std::string& text, const char* word) {
  const std::string_view w(word);
  return text.size() == w.size() && std::equal(text.begin(), text.end(), w.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::string WexoFillStrokeProxy::paintText(Target target) const {
  if (target == Target::fill) return vm_.fillHex().empty() ? "#000000" : vm_.fillHex();
  if (!vm_.strokeHex().empty()) return vm_.strokeHex();
  return is_divuz_ ? "#ffffff" : "#000000";
}

bool WexoFillStrokeProxy::isMixed(Target target) const { return folded_equals(paintText(target), "mixed"); }

bool WexoFillStrokeProxy::isNone(Target target) const { return paintIsNone(paintText(target)); }

std::optional<WexoPaintPreview> WexoFillStrokeProxy::preview(Target target) const {
  if (is_divuz_) return std::nullopt;
  return target == Target::fill ? vm_.fillPaint() : vm_.strokePaint();
}

WexoDisplayColor WexoFillStrokeProxy::circleColor(Target target) const {
  if (isNone(target)) return {1, 1, 1, 1};
  return colorFromHex(paintText(target));
}

bool WexoFillStrokeProxy::colorAppliesToText() const {
  return text_edit_.is_text_editing() && text_edit_.paint_family() == "text";
}

WexoFillStrokeProxy::Target WexoFillStrokeProxy::drawnFirst() const {
  // In the raster face the fill stays on top, whichever paint is active.
  if (is_divuz_) return Target::stroke;
  return vm_.active_paint() == Target::fill ? Target::stroke : Target::fill;
}

std::optional<WexoFillStrokeProxy::Target> WexoFillStrokeProxy::circleAt(double x, double y) const {
  // Fill is centred at 18 and stroke at 30 on both axes, so with a radius of 13 they cover 5 to 31
  // and 17 to 43, far edge excluded. The point (20, 20) lies in both and goes to the top circle.
  const auto inside = [&](Target t) {
    const double c = centerOffset(t), r = kCircle / 2;
    // Each circle takes clicks over its own 26-point square.
    return x >= c - r && x < c + r && y >= c - r && y < c + r;
  };
  const Target bottom = drawnFirst();
  const Target top = bottom == Target::fill ? Target::stroke : Target::fill;
  if (inside(top)) return top;
  if (inside(bottom)) return bottom;
  return std::nullopt;
}

std::string WexoFillStrokeProxy::accessibilityValue(Target target) const {
  std::string out;
  const auto add = [&out](const char* word) { out += (out.empty() ? "" : ",") + std::string(word); };
  if (isActive(target)) add("active");
  if (colorAppliesToText()) add("text");
  if (isMixed(target)) add("mixed");
  if (isNone(target)) add("none");
  return out;
}

void WexoFillStrokeProxy::openColorPicker(Target target, double double_click_seconds) {
  // Runs before the early returns, so a click that opens no picker still makes its paint active.
  vm_.set_active_paint(target);
  std::string text = paintText(target);
  if (isMixed(target)) {
    if (!text_edit_.is_text_editing()) return;
    text = "#000000";
  }
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (!colorPickerOpenAllowed(target, now, double_click_seconds)) return;
  if (std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_.svg_info_delegatex.lock()) engine->pick_color(text, target);
}

bool WexoFillStrokeProxy::colorPickerOpenAllowed(Target target, double now_seconds, double double_click_seconds) {
  // Shared by every proxy of the process, like the pointer it follows.
  static std::optional<Target> last_target;
  static double last_time = 0;
  if (last_target != target) {
    last_target = target;
    last_time = now_seconds;
    return true;
  }
  // A refused call leaves the time alone, so the wait runs from the last accepted one: at 0.4 s,
  // calls for one target at 10.0, 10.3 and 10.5 are accepted, refused and accepted.
  if (now_seconds - last_time < std::max(double_click_seconds, 0.4)) return false;
  last_time = now_seconds;
  return true;
}

void WexoFillStrokeProxy::swapPaints() {
  if (is_divuz_) {
    if (raster_.swap) raster_.swap();
    return;
  }
  if (std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_.svg_info_delegatex.lock()) engine->switch_paint();
}

void WexoFillStrokeProxy::resetPaints() {
  if (is_divuz_) {
    if (raster_.defaults) raster_.defaults();
    return;
  }
  std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_.svg_info_delegatex.lock();
  if (!engine) return;
  engine->set_paint("stroke", "#000000");
  engine->set_paint("fill", "#ffffff");
}

void WexoFillStrokeProxy::applyQuickPaint(const std::string& value) {
  std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_.svg_info_delegatex.lock();
  if (!engine) return;
  engine->set_paint(vm_.active_paint() == Target::stroke ? "stroke" : "fill", value);
}

void WexoFillStrokeProxy::setPaintFamily(const std::string& family) {
  text_edit_.paint_family.set(family);
  std::shared_ptr<SVGInfoPanelVMProtocol> delegate = vm_.svg_info_delegatex.lock();
  // A null delegate and one of another type both fail the cast, leaving just the text state
  // changed.
  if (auto* engine = dynamic_cast<WexoEditorEngine*>(delegate.get())) engine->js_set_paint_family_a(family);
}

}  // namespace brenlow
