#pragma once

// The status row under a document window's canvas, 22 points high: the zoom
// field with its preset menu and Fit On Screen, the readout whose subject
// the user picks (kept per window, never stored), and the horizontal
// scrollbar. It reads the window's bottom-panel and tool models and acts
// through the window controller the bottom-panel model points to.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/models/window-state/status_bar_model.h"

class QLineEdit;
class QToolButton;

namespace brenlow {

class SVGBottomPanelVM;
class SVGToolVM;
class WexoScrollbarView;

class WexoStatusBarView : public QWidget {
 public:
  WexoStatusBarView(std::shared_ptr<SVGBottomPanelVM> bottom, std::shared_ptr<SVGToolVM> tool, QWidget* parent = nullptr);
  ~WexoStatusBarView() override;

  WexoStatusMode statusMode() const { return mode_; }
  void setStatusMode(WexoStatusMode mode);
  QString statusText() const;
  QLineEdit* zoomField() const { return zoom_field_; }
  QToolButton* zoomMenuButton() const { return zoom_menu_; }
  QToolButton* statusMenuButton() const { return status_menu_; }
  // Shows or hides the AI Console palette.
  QToolButton* aiConsoleButton() const { return ai_console_; }
  WexoScrollbarView* scrollbar() const { return scrollbar_; }

  // Return in the field: a number applies, anything else shows the zoom again.
  void commitZoomText();
  // Clamped to 6 … 1600; nothing without a live window controller.
  void applyZoom(double percent);
  void fitOnScreen();
  // The readout's fixed width, measured once per process.
  static int statusLabelWidth();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void revert_zoom_text();
  void refresh();
  void schedule_refresh();

  std::shared_ptr<SVGBottomPanelVM> bottom_;
  std::shared_ptr<SVGToolVM> tool_;
  std::uint64_t bottom_observer_ = 0;
  std::uint64_t tool_observer_ = 0;
  WexoStatusMode mode_ = WexoStatusMode::current_tool;
  QLineEdit* zoom_field_ = nullptr;
  QToolButton* zoom_menu_ = nullptr;
  QToolButton* status_menu_ = nullptr;
  QToolButton* ai_console_ = nullptr;
  WexoScrollbarView* scrollbar_ = nullptr;
  float shown_zoom_ = -1;
  bool refresh_pending_ = false;
};

}  // namespace brenlow
