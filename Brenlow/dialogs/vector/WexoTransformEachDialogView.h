#pragma once

// The Transform Each dialog on screen: Scale (percent, 0…400) and Move
// (points, -500…500) each as a slider with a field per axis, a Rotate angle
// (0…360), Random, and Copy, Cancel and OK. A field takes a number in the
// user's locale and clamps it to its range; Copy and OK hand the model on.
// Nothing previews Transform Each, so there is no Preview box.

#include <QWidget>

#include <functional>
#include <memory>

#include "Brenlow/models/dialogs/WexoTransformPreviewDialog.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace brenlow {

class WexoTransformEachDialogView : public QWidget {
 public:
  using Apply = std::function<void(const WexoTransformEachModel& model, bool copy)>;
  WexoTransformEachDialogView(std::shared_ptr<WexoTransformEachModel> model, std::function<void()> onCancel,
                              Apply onApply, QWidget* parent = nullptr);
  WexoTransformEachModel& model() { return *model_; }
  // By the model field it edits.
  QLineEdit* field(double WexoTransformEachModel::*value) const;
  QSlider* slider(double WexoTransformEachModel::*value) const;
  QCheckBox* randomBox() const { return random_; }
  void ok();
  void copy();

 private:
  struct Bound {
    double WexoTransformEachModel::*value;
    double lower, upper;
    QLineEdit* field;
    QSlider* slider;  // none for the angle
  };
  QWidget* value_row(const char* label, double WexoTransformEachModel::*value, double lower, double upper,
                     const char* unit, bool with_slider);
  void show_value(const Bound& bound);
  void commit(const Bound& bound);

  std::shared_ptr<WexoTransformEachModel> model_;
  std::function<void()> on_cancel_;
  Apply on_apply_;
  std::vector<Bound> bounds_;
  QCheckBox* random_ = nullptr;
};

}  // namespace brenlow
