#pragma once

// One square cell of the Tools palette: the face's picture over the
// current-tool highlight, the flyout marker of a slot, and the mouse: a
// plain cell clicks on release and runs its double click on a two-click
// press; a slot's presses go through its long-press tracker, so a long
// press, a drag, a press on the corner, a Meta-click or a right click opens
// its flyout instead. Presents itself to accessibility as a push button
// with the "wexo.tool." identifier as its object name, the tool title as
// its name and "selected" as its description while current. Main thread.

#include <QAbstractButton>
#include <QPixmap>

#include <functional>
#include <string>

#include "Brenlow/models/palettes/WexoFlyoutPress.h"

namespace brenlow {

class WexoToolCellButton : public QAbstractButton {
 public:
  struct Look {
    QPixmap icon;
    bool selected = false;
    // Slots draw the corner marker, in the accent colour while current.
    bool marker = false;
    QString tip;
    QString identifier;
    QString label;
    // The face's tool can be used: a click does something.
    bool usable = true;
    // A slot with some usable tool stays enabled, so its flyout opens.
    bool enabled = true;
    // The pen and text slots tell accessibility nothing of the current tool.
    bool announces_selection = true;
  };

  WexoToolCellButton(int cell, bool flyout_slot, QWidget* parent = nullptr);

  void set_look(Look look);
  const Look& look() const { return look_; }
  bool flyout_slot() const { return flyout_slot_; }
  WexoFlyoutPress& press() { return press_; }

  std::function<void()> on_click;
  // None: a two-click press is a press like any other.
  std::function<void()> on_double_click;
  std::function<void()> on_open;
  // The palette the button draws with changed (the palette window forces its
  // own scheme once it holds the button): pictures tinted before are stale.
  std::function<void()> on_palette_change;

  QSize sizeHint() const override { return {cell_, cell_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void left_down(QMouseEvent* event);

  int cell_;
  bool flyout_slot_;
  Look look_;
  WexoFlyoutPress press_;
};

// The highlight behind the current tool's cell or row: a rounded rectangle
// of radius 4 inset 2 points, the accent colour at 25 %.
void paint_tool_cell_highlight(QPainter& painter, const QRectF& area, const QColor& accent);

}  // namespace brenlow
