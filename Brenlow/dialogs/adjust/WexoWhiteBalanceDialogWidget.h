#pragma once

// The White Balance dialog's widgets: the wheel over a compact vectorscope
// of the image with its puck, the Hue and Saturation rows that set the same
// puck by angle and strength, Preview, Cancel (Reset while Alt is held)
// and OK. The state is the
// model dialog's. Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QSlider;
class QSpinBox;
class QTimer;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoWhiteBalanceDialog;

// The compact vectorscope of straight RGBA pixels as a `size`-point square
// at scale 2; null when nothing could be drawn.
QImage compactVectorscopeImage(const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t height,
                               double size);

// The 350-point wheel: the puck moves relative to where a drag began, a
// double click centres it. `onMoved` runs after every change.
class WexoWhiteBalanceWheelView : public QWidget {
 public:
  static constexpr double kSize = 350;
  static constexpr double kRadius = 160;
  explicit WexoWhiteBalanceWheelView(QWidget* parent = nullptr);

  void setPuck(double x, double y);
  double puckX() const { return x_; }
  double puckY() const { return y_; }
  void setScope(QImage scope);
  bool hasScope() const { return !scope_.isNull(); }
  std::function<void(double x, double y)> onMoved;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  double x_ = 0, y_ = 0;
  std::optional<QPointF> grabFrom_;
  double grabX_ = 0, grabY_ = 0;
  QImage scope_;
};

class WexoWhiteBalanceDialogWidget : public QWidget {
 public:
  explicit WexoWhiteBalanceDialogWidget(std::shared_ptr<WexoWhiteBalanceDialog> model, QWidget* parent = nullptr);

  WexoWhiteBalanceWheelView* wheel() const { return wheel_; }
  QSlider* hueSlider() const { return hue_; }
  QSlider* strengthSlider() const { return strength_; }
  QCheckBox* previewBox() const;
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  // Renders the vectorscope of the composite now.
  void refreshScope();

 private:
  void sync();

  std::shared_ptr<WexoWhiteBalanceDialog> model_;
  WexoWhiteBalanceWheelView* wheel_ = nullptr;
  QSlider* hue_ = nullptr;
  QSpinBox* hueBox_ = nullptr;
  QSlider* strength_ = nullptr;
  QSpinBox* strengthBox_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  QTimer* scopeTimer_ = nullptr;
  bool syncing_ = false;
};

}  // namespace brenlow
