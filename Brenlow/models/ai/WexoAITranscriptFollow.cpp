/*
 * Decides from the reported viewport and content sizes whether the transcript is kept scrolled to
 * its end. Layout reports lead to settle() or jump_to_bottom(), which share the stick flag, the
 * hop count and the far peak. Distances count for nothing until a viewport height above zero has
 * arrived.
 */
#include "Brenlow/models/ai/WexoAITranscriptFollow.h"

#include <algorithm>

namespace brenlow::ai {

void WexoAITranscriptFollow::jump_to_bottom() {
  stick_bottom = true;
  far_peak = 0;
  settle_hops = 0;
  autoscroll_settle_until = now() + kSettleWindow;
  if (scroll_to_bottom) scroll_to_bottom();
  if (later) {
    later(0, [this] { if (scroll_to_bottom) scroll_to_bottom(); });
    later(kSecondScroll, [this] { if (scroll_to_bottom) scroll_to_bottom(); });
  }
}

void WexoAITranscriptFollow::follow_if_stuck() {
  if (stick_bottom) jump_to_bottom();
}

void WexoAITranscriptFollow::viewport_changed(double height) {
  if (height == transcript_viewport) return;
  transcript_viewport = height;
  if (stick_bottom) jump_to_bottom();
}

void WexoAITranscriptFollow::content_bottom_changed(double bottom) {
  transcript_bottom = bottom;
  settle(std::max(bottom - transcript_viewport, 0.0));
}

void WexoAITranscriptFollow::settle(double distance) {
  if (!(transcript_viewport > 0)) return;
  if (distance <= kNearBottom) settle_hops = 0;
  if (stick_bottom) {
    if (distance <= kNearBottom) {
      far_peak = 0;
      return;
    }
    if (now() < autoscroll_settle_until) {
      if (settle_hops > kMaxSettleHops - 1) return;
      ++settle_hops;
      if (scroll_to_bottom) scroll_to_bottom();
      return;
    }
    stick_bottom = false;
    far_peak = distance;
    return;
  }
  // Coming near the end is not enough; the user must also have moved back down by kRefollowTravel.
  // With a 400 point viewport the zone is 140: a peak of 200 follows again at 140, a peak of 150
  // not before 126.
  far_peak = std::max(far_peak, distance);
  const double zone = kRefollowZone * transcript_viewport;
  const bool within = zone >= kNearBottom ? distance <= zone : distance <= kNearBottom;
  if (within && far_peak - distance >= kRefollowTravel) {
    jump_to_bottom();
    return;
  }
  if (distance > kNearBottom) return;
  stick_bottom = true;
  far_peak = 0;
}

}  // namespace brenlow::ai
