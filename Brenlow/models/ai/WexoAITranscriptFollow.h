#pragma once

// The AI console transcript's following of its newest line: it follows
// while the user leaves it at the bottom, stops as soon as the user scrolls
// up to read, and follows again when the user comes back down. A growing
// transcript settles over several layout passes, so a jump re-scrolls for a
// short while without fighting a user who scrolls away. Lengths are points;
// times seconds on the caller's clock. Main thread only.

#include <functional>
#include <limits>

namespace brenlow::ai {

class WexoAITranscriptFollow {
 public:
  // Scrolls the transcript so its end sits at the bottom edge, at once.
  std::function<void()> scroll_to_bottom;
  // Runs the task after `seconds` (0: on the main queue's next turn).
  std::function<void(double seconds, std::function<void()> task)> later;
  std::function<double()> now;

  bool stick_bottom = true;
  double autoscroll_settle_until = -std::numeric_limits<double>::infinity();
  int settle_hops = 0;
  double far_peak = 0;
  double transcript_viewport = 0;
  double transcript_bottom = 0;

  static constexpr double kNearBottom = 40;
  static constexpr double kRefollowZone = 0.35;
  static constexpr double kRefollowTravel = 24;
  static constexpr double kSettleWindow = 0.6;
  static constexpr int kMaxSettleHops = 6;
  static constexpr double kSecondScroll = 0.15;

  void jump_to_bottom();
  // A new line, a change of busy or of the busy status.
  void follow_if_stuck();
  void viewport_changed(double height);
  // The bottom edge of the content in the transcript's own space.
  void content_bottom_changed(double bottom);
  // `distance`: how far the content's end lies below the visible area.
  void settle(double distance);
};

}  // namespace brenlow::ai
