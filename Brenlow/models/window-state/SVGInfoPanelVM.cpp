/*
 * Holds the window's selection and gesture state and sends metrics and cursor changes on their
 * subjects. A delayed clear captures a token and acts only while the counter still equals it.
 * Publishing metrics, scheduling again or clearing a present readout moves the counter on, which
 * outdates a pending clear.
 */
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"

namespace brenlow {

SVGInfoPanelVM::SVGInfoPanelVM() : alive_(std::make_shared<SVGInfoPanelVM*>(this)) {}

// The timer callback holds only a weak reference to this pointer, so a late run finds it gone or
// null.
SVGInfoPanelVM::~SVGInfoPanelVM() { *alive_ = nullptr; }

void SVGInfoPanelVM::set_svg_panel(std::optional<SVGSelectedPanel> panel) {
  will_change();
  svg_panel_ = std::move(panel);
  clear_live_metrics();
}

void SVGInfoPanelVM::publish_live_metrics(const WexoLiveGestureMetrics& metrics) {
  // Counted before the equality test, so a repeated value also keeps the readout alive.
  ++live_metrics_clear_token_;
  if (live_metrics_ == metrics) return;
  live_metrics_ = metrics;
  live_metrics_pub.send(live_metrics_);
}

void SVGInfoPanelVM::schedule_live_metrics_clear() {
  if (!live_metrics_) return;
  const std::uint64_t token = ++live_metrics_clear_token_;
  std::weak_ptr<SVGInfoPanelVM*> weak = alive_;
  clear_timer_ = platform::Timer::once(kLiveMetricsClearDelay, [weak, token] {
    std::shared_ptr<SVGInfoPanelVM*> alive = weak.lock();
    if (!alive || !*alive) return;
    SVGInfoPanelVM& vm = **alive;
    if (vm.live_metrics_clear_token_ != token) return;
    const bool had = vm.live_metrics_.has_value();
    vm.live_metrics_.reset();
    if (had) vm.live_metrics_pub.send(std::nullopt);
  });
}

void SVGInfoPanelVM::clear_live_metrics() {
  if (!live_metrics_) return;
  ++live_metrics_clear_token_;
  live_metrics_.reset();
  live_metrics_pub.send(std::nullopt);
}

void SVGInfoPanelVM::publish_divuz_cursor(const WexoDivuzCursor& cursor) {
  if (divuz_cursor_ == cursor) return;
  divuz_cursor_ = cursor;
  divuz_cursor_pub.send(divuz_cursor_);
}

void SVGInfoPanelVM::set_active_paint(SVGPanelEnumColorType paint) {
  const SVGPanelEnumColorType old = active_paint_;
  will_change();
  active_paint_ = paint;
  if (paint == old) return;
  if (std::shared_ptr<SVGInfoPanelVMProtocol> delegate = svg_info_delegatex.lock()) {
    // The protocol and the engine are unrelated types; the cast succeeds only for an object that
    // implements both.
    if (auto* engine = dynamic_cast<WexoEditorEngine*>(delegate.get())) engine->setActivePaintTarget(paint);
  }
}

}  // namespace brenlow
