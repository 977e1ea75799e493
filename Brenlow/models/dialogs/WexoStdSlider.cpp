/*
 * Wraps a WexoSlider so that a drag reaches the bound number only when the pointer rests. Dragged
 * positions go to `dragReport`, which waits on a timer, while writes through the slider's binding
 * go straight to `set`. Both first cancel the waiting value, so an older position can't land after
 * a newer one.
 */
#include "Brenlow/models/dialogs/WexoStdSlider.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoStdSlider::WexoStdSlider(Config config) : config_(std::move(config)) {
  if (!config_.schedule) config_.schedule = [](std::chrono::milliseconds delay, std::function<void()> fire) {
    return platform::Timer::once(delay, std::move(fire));
  };
  WexoSlider::Config slider;
  // The drawn slider is shared and can outlive this object; its closures hold a plain `this`, so
  // each checks this token before using it.
  std::weak_ptr<bool> alive = alive_;
  slider.value = {[this, alive] { return alive.lock() ? std::clamp(config_.value(), config_.lower, config_.upper) : 0.0; },
                  [this, alive](double x) {
                    if (alive.lock()) set(x);
                  }};
  slider.lower = config_.lower;
  slider.upper = config_.upper;
  if (config_.step > 0) slider.step = config_.step;
  slider.onPreview = [this, alive](double x) {
    if (alive.lock()) dragReport(x);
  };
  slider.updatesBindingDuringDrag = false;
  slider.showsTicks = false;
  slider.appkitDrag = false;
  slider.compact = config_.compact;
  slider_ = std::make_shared<WexoSlider>(std::move(slider));
}

void WexoStdSlider::cancel_pending() {
  pending_.cancel();
  // A callback that still fires after the cancel finds its generation outdated and does nothing.
  ++generation_;
}

void WexoStdSlider::set(double x) {
  cancel_pending();
  double c = std::isnan(x) ? config_.lower : std::clamp(x, config_.lower, config_.upper);
  if (c == config_.value()) return;
  config_.value(c);
  if (config_.onChange) config_.onChange();
}

// Reports at 0 and 100 ms give one write at about 350 ms, with the second value.
void WexoStdSlider::dragReport(double x) {
  cancel_pending();
  std::uint64_t generation = generation_;
  pending_generation_ = generation;
  std::weak_ptr<bool> alive = alive_;
  pending_ = config_.schedule(kRestDelay, [this, alive, generation, x] {
    if (!alive.lock() || generation != generation_) return;
    pending_generation_ = ~std::uint64_t{0};
    set(x);
  });
}

WexoBinding<double> wholeNumberBinding(WexoBinding<std::int64_t> value, std::function<void()> afterWrite) {
  return {[value] { return static_cast<double>(value()); },
          [value, afterWrite](double x) {
            // Written as a negation so that NaN is refused too; the limit lies just below the
            // largest 64-bit integer, keeping the cast in range.
            if (!(std::fabs(x) < 9.2e18)) return;
            auto n = static_cast<std::int64_t>(std::round(x));
            // Compared after rounding, so moving from 2.6 to 3.4 stores 3 just once.
            if (n == value()) return;
            value(n);
            if (afterWrite) afterWrite();
          }};
}

}  // namespace brenlow
