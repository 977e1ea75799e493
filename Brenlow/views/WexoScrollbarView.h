#pragma once

// One scrollbar of a document window, drawn in the window chrome's greys:
// two arrow buttons that move the view 40 points per press and a capsule
// thumb over the track that follows the window's scroll record and drags
// the canvas. It reads the window's bottom-panel model and acts through the
// window controller it points to; it keeps no scroll state of its own.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace brenlow {

class SVGBottomPanelVM;

class WexoScrollbarView : public QWidget {
 public:
  // Holds the model: the window controller that made it may go first.
  WexoScrollbarView(std::shared_ptr<SVGBottomPanelVM> model, bool vertical, QWidget* parent = nullptr);
  ~WexoScrollbarView() override;

  bool vertical() const { return vertical_; }
  // The track between the arrows, in this widget's coordinates.
  QRect trackRect() const;
  QRectF thumbRect() const;
  // One press of an arrow: -1 up or left, +1 down or right.
  void step(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  double track_length() const;
  double along(const QPointF& point) const;
  void schedule_refresh();
  void model_changed();

  std::shared_ptr<SVGBottomPanelVM> held_;
  SVGBottomPanelVM& model_;
  bool vertical_;
  std::uint64_t observer_ = 0;
  bool pressed_on_thumb_ = false;
  double press_along_ = 0;
  std::optional<double> drag_origin_;
  bool update_pending_ = false;
};

}  // namespace brenlow
