#pragma once

// The Settings window: one application-wide window with a sidebar of the
// nine sections and the selected section's pane beside it, 560 × 480 points,
// run application-modally with the palettes hidden. It is built on first use
// (or pre-rendered after launch), taken down when it closes and built again
// at the next opening. Main thread only.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QListWidget;
class QScrollArea;

namespace brenlow {

class WexoSettingsView;

class WexoSettingsWindowController {
 public:
  static WexoSettingsWindowController& shared();

  // Shows the window on `section` (a section's raw value; General for none
  // or a name that is no section) and returns once it closed.
  void show(const std::optional<std::string>& section = std::nullopt);
  QDialog* ensureWindow();
  // Renders a built window once without showing it, so the first opening is
  // fast.
  void warmUp(QDialog* window);

  QDialog* window() const { return window_; }
  const WexoSettingsView* view() const { return view_.get(); }
  QListWidget* sidebar() const { return sidebar_; }
  QScrollArea* detail() const { return detail_; }

  bool warmedUp() const { return warmed_up_; }
  bool layoutSettled() const { return layout_settled_; }
  bool refreshScheduled() const { return refresh_scheduled_; }

  // Called once the window is up and modal (tests act from here).
  static std::function<void(QDialog*)>& on_shown_for_testing();

 private:
  WexoSettingsWindowController() = default;
  void window_will_close();
  void settle_size();
  void show_section();

  QPointer<QDialog> window_;
  std::unique_ptr<WexoSettingsView> view_;
  QListWidget* sidebar_ = nullptr;
  QScrollArea* detail_ = nullptr;
  std::function<void()> refresh_hook_;
  std::uint64_t view_observer_ = 0;
  bool warmed_up_ = false;
  bool layout_settled_ = false;
  bool refresh_scheduled_ = false;
};

}  // namespace brenlow
