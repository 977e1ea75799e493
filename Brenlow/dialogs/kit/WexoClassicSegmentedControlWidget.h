#pragma once

// The icon segments of the classic dialogs on screen: square buttons 1 point
// apart showing system symbols, their on states from the model.

#include <QWidget>

#include <vector>

#include "Brenlow/models/dialogs/WexoClassicSegmentedControl.h"

class QToolButton;

namespace brenlow {

class WexoClassicSegmentedControlWidget : public QWidget {
 public:
  explicit WexoClassicSegmentedControlWidget(WexoClassicSegmentedControl::Config config, QWidget* parent = nullptr);
  WexoClassicSegmentedControl& model() { return model_; }
  void update(WexoClassicSegmentedControl::Config config);
  QToolButton* segment(int index) const { return buttons_.at(index); }

 private:
  void show_states();

  WexoClassicSegmentedControl model_;
  std::vector<QToolButton*> buttons_;
};

}  // namespace brenlow
