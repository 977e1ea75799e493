#pragma once

// A Blend If slider on screen: draws its WexoBlendIfSliderView (a grey ramp
// and the two stops, split or whole) and hands it the pointer; Alt drags one
// half of a stop alone.

#include <QWidget>

#include <memory>

#include "Brenlow/models/controls/WexoBlendIfSliderView.h"

namespace brenlow {

class WexoBlendIfSliderWidget : public QWidget {
 public:
  explicit WexoBlendIfSliderWidget(std::shared_ptr<WexoBlendIfSliderView> model, QWidget* parent = nullptr);
  ~WexoBlendIfSliderWidget() override;

  WexoBlendIfSliderView& model() { return *model_; }
  QSize sizeHint() const override { return {200, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<WexoBlendIfSliderView> model_;
};

}  // namespace brenlow
