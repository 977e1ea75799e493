/*
 * Passes measurements on to the sink, dropping repeats and limiting the rate. publish() compares
 * against the last value sent, then either sends at once or stores the newest value and sets a
 * timer that calls publish() again. end() discards what is stored and sends one closing message.
 */
#include "SkiaBridge/canvas-tools/live_info_box.h"

#include <chrono>
#include <cmath>

namespace skiabridge {

namespace {

constexpr double kRepeatTolerance = 1e-4;
constexpr double kInterval = 1.0 / 60;

double media_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void LiveInfoBox::publish(const svgscene::Rect& box, double angle, bool hasAngle) {
  if (!sink_ || !*sink_ || box.empty()) return;
  const double x = box.x0, y = box.y0, w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (active_ && std::fabs(x - x_) < kRepeatTolerance && std::fabs(y - y_) < kRepeatTolerance &&
      std::fabs(w - w_) < kRepeatTolerance && std::fabs(h - h_) < kRepeatTolerance && hasAngle == hasAngle_ &&
      (!hasAngle || std::fabs(angle - angle_) < kRepeatTolerance)) {
    // The value is back at what was last sent, so an older one still held back must not follow it.
    pending_ = false;
    return;
  }
  const double now = media_seconds();
  if (active_ && now - lastSent_ < kInterval) {
    // Held back, not lost: the latest value goes out when the interval ends,
    // so the box never shows a stale size once the pointer stops.
    pending_ = true;
    pendingBox_ = box;
    pendingAngle_ = angle;
    pendingHasAngle_ = hasAngle;
    // Rounded up so the timer does not fire early: 5 ms after a send about 11.67 ms remain, which
    // makes 12.
    const double wait = kInterval - (now - lastSent_);
    flushTimer_ = platform::Timer::once(std::chrono::milliseconds(static_cast<long long>(std::ceil(wait * 1000))),
                                        [this] {
                                          if (!pending_ || !active_) return;
                                          pending_ = false;
                                          // Puts the last send far back, so the nested publish
                                          // passes the throttle instead of waiting again.
                                          lastSent_ = 0;
                                          publish(pendingBox_, pendingAngle_, pendingHasAngle_);
                                        });
    return;
  }
  pending_ = false;
  active_ = true;
  lastSent_ = now;
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  angle_ = angle;
  hasAngle_ = hasAngle;
  (*sink_)(true, x, y, w, h, angle, hasAngle);
}

void LiveInfoBox::end() {
  pending_ = false;
  flushTimer_.cancel();
  if (!active_) return;
  active_ = false;
  hasAngle_ = false;
  if (sink_ && *sink_) (*sink_)(false, 0, 0, 0, 0, 0, false);
}

}  // namespace skiabridge
