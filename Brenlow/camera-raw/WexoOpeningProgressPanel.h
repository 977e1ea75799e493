#pragma once

// The one small floating panel that shows the progress of opening a file
// through a long develop: the file name, a bar that only moves forward, a
// status line and Cancel (Escape). Class functions over process-wide state;
// main thread only.

#include <functional>
#include <string>

class QDialog;

namespace brenlow {

class WexoOpeningProgressPanel {
 public:
  static void buildPanelIfNeeded();
  // A new open: the bar back to 0; Cancel is enabled only with a block.
  static void showForFilename(const std::string& filename, std::function<void()> cancel);
  // Ignored unless shown; the fraction is clamped to 0..1 and the bar only
  // moves forward; an empty status keeps the previous line.
  static void setProgress(double fraction, const std::string& status = {});
  static void dismiss();
  // Forgets the block, disables Cancel, dismisses, then calls the block once.
  static void cancelPressed();

  // For tests: the panel's state.
  static bool shown();
  static double progress();
  static std::string status();
  static std::string title();
  static bool cancelEnabled();
  static QDialog* panel();
};

}  // namespace brenlow
