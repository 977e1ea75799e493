#pragma once

// The self-drawn view both warp windows derive from: panning with Space or
// Alt+Ctrl held, the wheel (pans; with Ctrl zooms about the pointer), the
// touchpad pinch (zooms about the pointer), the zoom keys (Ctrl+0 fits,
// Ctrl+= or Ctrl++ zooms in, Ctrl+- out), and the fit that stays pending
// until the user zooms or pans, so resizes fit again until then. The
// derived view draws and handles the pointer when it is not panning.

#include <QPointF>
#include <QSize>
#include <QWidget>

namespace brenlow {

class WexoWarpViewSession;

class WexoWarpView : public QWidget {
 public:
  // The buttons' and keys' zoom; each ends the pending fit.
  void zoomIn();
  void zoomOut();
  void zoomToFit();
  void zoomBy(double factor, const QPointF& at);
  bool fitPending() const { return fitPending_; }
  // 820 x 620 ideally, at least 480 x 420; it takes the space the window gains.
  QSize sizeHint() const override { return {820, 620}; }

 protected:
  WexoWarpView(WexoWarpViewSession& session, QWidget* parent);

  QPointF toPicture(const QPointF& view) const;
  bool isPanning() const { return panning_; }

  // Called when a press, move or release is not the pan's.
  virtual void pointerPressed(QMouseEvent* event) = 0;
  virtual void pointerMoved(QMouseEvent* event) = 0;
  virtual void pointerReleased(QMouseEvent* event) = 0;
  // Keys the view takes before the zoom keys; true when taken.
  virtual bool viewKeyPressed(QKeyEvent* event) = 0;

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The user moved the view: no fit any more; redraw.
  void moved();

  WexoWarpViewSession& session_;
  bool fitPending_ = true, panning_ = false, space_ = false;
  QPointF last_;
};

// On the next turn of the main queue, while `view` lives: it takes the
// keyboard and fits the picture.
void warp_view_focus_later(WexoWarpView* view);

}  // namespace brenlow
