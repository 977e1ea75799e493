#pragma once

// Offset Path, Add Arrowheads and Adjust Colors (or Saturate) on screen, and
// the slider row they and Image Effects share. The views hold their models;
// a field commits on Return or focus loss, and unreadable text restores the
// shown value. The footers take no keyboard focus.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoVectorEffectDialogs.h"

class QComboBox;
class QLineEdit;
class QSlider;

namespace brenlow {

// Label (72, leading), slider (no focus), a 52-wide field in the user's
// locale with 0 to 1 fraction digits, the unit (16, secondary). `onChange`
// hears every new value, from the slider or the field.
class WexoDialogSliderRow : public QWidget {
 public:
  WexoDialogSliderRow(const std::string& label, double value, const std::string& unit, double lower, double upper,
                      std::function<void(double)> onChange, QWidget* parent = nullptr);
  double value() const { return value_; }
  QSlider* slider() const { return slider_; }
  QLineEdit* field() const { return field_; }
  // The field's text taken as its value (a number in the user's locale),
  // else shown again.
  void commitField();

 private:
  void set_value(double value, bool from_slider);

  std::function<void(double)> on_change_;
  double value_;
  QSlider* slider_ = nullptr;
  QLineEdit* field_ = nullptr;
};

class WexoOffsetPathDialogView : public QWidget {
 public:
  explicit WexoOffsetPathDialogView(std::shared_ptr<WexoOffsetPathDialog> model, QWidget* parent = nullptr);
  WexoOffsetPathDialog& model() { return *model_; }
  QLineEdit* offsetField() const { return field_; }
  QComboBox* joinPicker() const { return join_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void commit_field();

  std::shared_ptr<WexoOffsetPathDialog> model_;
  QLineEdit* field_ = nullptr;
  QComboBox* join_ = nullptr;
};

class WexoArrowheadsDialogView : public QWidget {
 public:
  explicit WexoArrowheadsDialogView(std::shared_ptr<WexoArrowheadsDialog> model, QWidget* parent = nullptr);
  WexoArrowheadsDialog& model() { return *model_; }
  QComboBox* startPicker() const { return start_; }
  QComboBox* endPicker() const { return end_; }

 private:
  std::shared_ptr<WexoArrowheadsDialog> model_;
  QComboBox* start_ = nullptr;
  QComboBox* end_ = nullptr;
};

class WexoAdjustColorsDialogView : public QWidget {
 public:
  explicit WexoAdjustColorsDialogView(std::shared_ptr<WexoAdjustColorsDialog> model, QWidget* parent = nullptr);
  WexoAdjustColorsDialog& model() { return *model_; }
  // Hue, Saturation and Brightness, or Intensity alone.
  const std::vector<WexoDialogSliderRow*>& rows() const { return rows_; }

 private:
  std::shared_ptr<WexoAdjustColorsDialog> model_;
  std::vector<WexoDialogSliderRow*> rows_;
};

}  // namespace brenlow
