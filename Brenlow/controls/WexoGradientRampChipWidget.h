#pragma once

// The gradient tool's preview chip: the ramp it paints, 72 × 16 points.

#include <QWidget>

#include "Brenlow/models/controls/WexoGradientRampChip.h"

namespace brenlow {

class WexoGradientRampChipWidget : public QWidget {
 public:
  WexoGradientRampChipWidget(WexoGradientSource source, std::string stopsJSON, QWidget* parent = nullptr);
  void reconfigure(WexoGradientSource source, std::string stopsJSON);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WexoGradientRampChip model_;
};

}  // namespace brenlow
