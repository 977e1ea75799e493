#pragma once

// The slider on screen: draws its WexoSlider and hands it the pointer. With
// `appkitDrag` a drag cut short by the widget hiding still ends.

#include <QWidget>

#include <memory>

#include "Brenlow/models/controls/WexoSlider.h"

namespace brenlow {

class WexoSliderWidget : public QWidget {
 public:
  explicit WexoSliderWidget(WexoSlider::Config config, QWidget* parent = nullptr);
  // Shows a model its owner also holds.
  explicit WexoSliderWidget(std::shared_ptr<WexoSlider> model, QWidget* parent = nullptr);
  ~WexoSliderWidget() override;

  WexoSlider& model() { return *model_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void show_model();

  std::shared_ptr<WexoSlider> model_;
  std::uint64_t observer_ = 0;
};

}  // namespace brenlow
