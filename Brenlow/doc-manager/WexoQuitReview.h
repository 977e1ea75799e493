#pragma once

// The process-wide state of the review of unsaved documents that a quit (or
// an update relaunch) runs first, and what it tells auto-recovery. Main
// thread only.

#include <functional>

namespace brenlow {

struct WexoQuitReview {
  // A review of unsaved documents is showing.
  static bool quitReviewInProgress;
  // The last review ended with every document saved or discarded.
  static bool quitReviewed;
  // A quit request is under way; set and cleared by the application delegate.
  static bool appTerminating;

  // Starts the review of the edited Script Consoles, then of the shared
  // document controller's edited documents; `continuation` receives whether
  // every one was reviewed.
  static void start(const std::function<void(bool)>& continuation);
  // The review's end: clears the in-progress flag, records the result, logs,
  // then runs the continuation.
  static void finishQuitReview(bool result, const std::function<void(bool)>& continuation);
  // After `seconds`, clears quitReviewed unless a review is in progress.
  static void expireQuitReview(double seconds);
  // Back to the launch state (tests).
  static void reset();
};

}  // namespace brenlow
