#pragma once

// The frame around every registered palette's content, drawn inside the
// frameless palette window: a 10-point strip with a close button and a grip
// to drag the palette, then (except for Tools and the Control Palette) a
// title row with the palette's name and its options menu, then the content;
// list and wide palettes add a resize grip in the bottom-right corner.
// Main thread only.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/placement/window_placement.h"

class QMenu;
class QToolButton;

namespace brenlow {

class WexoPaletteFrameHost;

class WexoPaletteChromeView : public QWidget {
 public:
  WexoPaletteChromeView(WexoPaletteFrameHost& host, const std::string& name, QWidget* content);

  const std::string& name() const { return name_; }
  // The palette's own view under the strip and title row.
  QWidget* content() const { return content_; }
  QToolButton* close_button() const { return close_button_; }
  // None for Tools and the Control Palette.
  QToolButton* options_button() const { return options_button_; }
  QMenu* options_menu() const { return options_menu_; }
  QWidget* resize_grip() const { return grip_; }
  // The strip or title row that drags the window.
  QWidget* drag_strip() const { return strip_; }
  QWidget* header_drag_area() const { return header_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::string name_;
  QWidget* content_ = nullptr;
  QToolButton* close_button_ = nullptr;
  QToolButton* options_button_ = nullptr;
  QMenu* options_menu_ = nullptr;
  QWidget* strip_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* grip_ = nullptr;
};

// Moves a window back so that it stays reachable on its screen after a drag.
void keepPanelOnScreen(QWidget* window);
// The options menu of the palette frame that holds `widget`; null outside
// a frame or when the frame has none.
QMenu* enclosingOptionsMenu(const QWidget* widget);
// Puts rows of the palette's own first in its frame's options menu, `fill`
// writing them afresh at every opening; a `fill` that answers false leaves
// them out that time. Once there is a frame, `options` is its menu and
// `rows` the palette's menu holding them; false while there is none.
bool attachOptionsRows(QWidget* palette, QMenu*& options, QMenu*& rows, std::function<bool(QMenu&)> fill);
// Draws the two engraved ridges of a drag strip into `rect`.
void drawDragStripGrip(class QPainter& painter, const QRectF& rect);

// Drags the window of `handle` with the left mouse button; installed on the
// strip and the title row. A drag of more than 2 points marks the palette as
// placed by the user.
class WexoPaletteDragTracker {
 public:
  void press(QWidget* window, QPoint global);
  void move(QPoint global);
  void release(WexoPaletteFrameHost& host);
  bool active() const { return window_ != nullptr; }

 private:
  QWidget* window_ = nullptr;
  QPoint start_mouse_;
  QPoint start_origin_;
};

}  // namespace brenlow
