#pragma once

// The Stroke palette's numeric field on screen: a two-arrow stepper at the
// left, the text over its numeric-field marker, the unit label and, with
// presets, a pull-down, in one rounded box 20 high. It forwards typing,
// keys and focus to its WexoStepperComboField and shows the model's text.

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "Brenlow/models/controls/WexoStepperComboField.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace brenlow {

class WexoNumericFieldMarkerView;

class WexoStepperComboFieldWidget : public QFrame {
 public:
  WexoStepperComboFieldWidget(WexoStepperComboField::Config config, utilities::CRPrefUIObj& pref,
                              QWidget* parent = nullptr);
  ~WexoStepperComboFieldWidget() override;

  WexoStepperComboField& model() { return *model_; }
  QLineEdit* textField() const { return field_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
  // None without presets.
  QToolButton* presetButton() const { return presets_; }
  // After the owner changed the configuration: the widths and the menu.
  void showModel();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild_menu();

  std::unique_ptr<WexoStepperComboField> model_;
  std::uint64_t observer_ = 0;
  QLineEdit* field_ = nullptr;
  QLabel* unit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QFrame* preset_line_ = nullptr;
  QToolButton* presets_ = nullptr;
  QPointer<WexoNumericFieldMarkerView> marker_;
};

}  // namespace brenlow
