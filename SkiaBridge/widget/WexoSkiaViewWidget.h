#pragma once

// The canvas widget of a document window: it hosts one WexoSkiaView and
// blits the frames that Cairo drew, reading the frame's own bytes (no copy).

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "SkiaBridge/WexoSkiaView.h"

namespace skiabridge {

class WexoSkiaViewWidget : public QWidget, public WexoSkiaViewHost {
 public:
  explicit WexoSkiaViewWidget(QWidget* parent = nullptr);

  WexoSkiaView& canvas() { return *canvas_; }
  const std::shared_ptr<WexoSkiaView>& canvasPtr() const { return canvas_; }

  double hostBoundsWidth() const override;
  double hostBoundsHeight() const override;
  double hostWindowBackingScale() const override;
  bool hostIsInWindow() const override;
  bool hostWindowIsVisible() const override;
  void hostShowFrame() override;

  // A run of resizes with pauses shorter than this counts as one live resize.
  void setLiveResizeSettleInterval(int milliseconds) { liveResizeEnd_.setInterval(milliseconds); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The input method composes into the text being edited.
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  // A modifier key of a vector scene went down or up; true when taken.
  bool modifiersChanged(QKeyEvent* event, bool pressed);
  // The keys held changed with the pointer resting over a vector scene: the
  // cursor tells what a press with them does now.
  void hoverKeysChanged(Qt::KeyboardModifiers mods);

  std::shared_ptr<WexoSkiaView> canvas_;
  // The input method shows a composition in the edited text.
  bool composing_ = false;
  // The last frame was shown with a Type tool holding the keyboard focus.
  bool typingTool_ = false;
  // Ends a live resize once the size has held still.
  QTimer liveResizeEnd_;
  // Qt reports the press after a double click as a plain press: when it
  // comes soon enough and near enough, it is the third click.
  bool doubleClickArmed_ = false;
  QPointF doubleClickAt_;
  quint64 doubleClickTime_ = 0;
};

}  // namespace skiabridge
