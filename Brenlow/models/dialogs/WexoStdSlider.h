#pragma once

// The kit's slider over a bound number: it leaves the binding alone while
// dragged and applies the dragged value each time the pointer rests for a
// quarter of a second, then the final value on release. Every write is
// clamped and followed by `onChange`; an equal value is not written. The
// whole-number form rounds halves away from zero. Drawn by the slider of
// the option controls (WexoSlider). Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoSlider.h"
#include "platform/timer.h"

namespace brenlow {

class WexoStdSlider {
 public:
  static constexpr std::chrono::milliseconds kRestDelay{250};

  // Runs `fire` once after `delay` on the main queue; the timer cancels it.
  using Scheduler = std::function<platform::Timer(std::chrono::milliseconds delay, std::function<void()> fire)>;

  struct Config {
    WexoBinding<double> value;
    double lower = 0;
    double upper = 1;
    double step = 0;
    double width = 200;
    // At least 60 points and as wide as offered, instead of `width`.
    bool flexibleWidth = false;
    bool compact = false;
    std::function<void()> onChange;
    // Tests hand their own; empty is platform::Timer::once.
    Scheduler schedule;
  };

  explicit WexoStdSlider(Config config);

  const Config& config() const { return config_; }
  // The slider the widget draws; its binding reads clamped and writes through `set`.
  const std::shared_ptr<WexoSlider>& slider() const { return slider_; }

  // The setter: cancels a pending rest, clamps, writes when different.
  void set(double x);
  // A value reported while dragging: applied once the pointer rests.
  void dragReport(double x);
  bool restPending() const { return pending_generation_ == generation_; }

 private:
  void cancel_pending();

  Config config_;
  std::shared_ptr<WexoSlider> slider_;
  platform::Timer pending_;
  // A scheduled rest runs only while it is the newest.
  std::uint64_t generation_ = 0;
  std::uint64_t pending_generation_ = ~std::uint64_t{0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A binding of a double over a whole number: reads it as a double; a write
// rounds half away from zero and stores only a different number, then calls
// `afterWrite`.
WexoBinding<double> wholeNumberBinding(WexoBinding<std::int64_t> value, std::function<void()> afterWrite = {});

}  // namespace brenlow
