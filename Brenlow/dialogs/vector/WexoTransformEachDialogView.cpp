/*
 * Edits scale, move and rotate values of a shared model, with a field for each value and a slider
 * for all but the angle. value_row() builds a row and records it as a Bound, which ties a model
 * member to its limits and widgets. A change from either widget is written to the model first, and
 * show_value() then brings both widgets in line with it. OK and Copy commit every field and call
 * the same closure, told apart by its flag.
 */
#include "Brenlow/dialogs/vector/WexoTransformEachDialogView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "Brenlow/models/dialogs/transform_number_fields.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

using EachModel = WexoTransformEachModel;
// Hundredths, so the slider lands on what a field shows.
constexpr double kEachSliderSteps = 100;

QString each_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

QGroupBox* each_group(const char* title, const std::vector<QWidget*>& rows) {
  auto* box = new QGroupBox(each_text(title));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(6, 4, 6, 4);
  column->setSpacing(8);
  for (QWidget* row : rows) column->addWidget(row);
  return box;
}

}  // namespace

// Adds the row's Bound to bounds_ as well as building its widgets, so field(), slider(), ok() and
// copy() cover the row without further wiring.
QWidget* WexoTransformEachDialogView::value_row(const char* label, double EachModel::*value, double lower, double upper,
                                                const char* unit, bool with_slider) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(with_slider ? 8 : 16);
  auto* title = new QLabel(each_text(label));
  title->setFixedWidth(70);
  layout->addWidget(title);
  QSlider* slider = nullptr;
  if (with_slider) {
    slider = new QSlider(Qt::Horizontal);
    slider->setFocusPolicy(Qt::NoFocus);
    // A slider holds whole numbers, so its range is in hundredths: limits of 0 and 400 become 0
    // and 40000.
    slider->setRange(int(std::lround(lower * kEachSliderSteps)), int(std::lround(upper * kEachSliderSteps)));
    layout->addWidget(slider, 1);
  }
  auto* field = new QLineEdit();
  field->setFixedWidth(with_slider ? 52 : 60);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(field);
  auto* suffix = new QLabel(QString::fromUtf8(unit));
  suffix->setForegroundRole(QPalette::PlaceholderText);
  if (with_slider) suffix->setFixedWidth(18);
  layout->addWidget(suffix);
  if (!with_slider) layout->addStretch(1);
  bounds_.push_back({value, lower, upper, field, slider});
  // The closures keep an index, not a reference, because a later push_back may move the elements.
  const std::size_t index = bounds_.size() - 1;
  connect(field, &QLineEdit::editingFinished, this, [this, index] { commit(bounds_[index]); });
  if (slider) {
    connect(slider, &QSlider::valueChanged, this, [this, index](int steps) {
      const Bound& b = bounds_[index];
      // Skips the write when the model already rounds to this step: a value of 12.344 at step 1234
      // keeps its finer digits.
      if (std::lround((*model_).*(b.value) * kEachSliderSteps) == steps) return;
      (*model_).*(b.value) = steps / kEachSliderSteps;
      show_value(b);
    });
  }
  show_value(bounds_[index]);
  return row;
}

WexoTransformEachDialogView::WexoTransformEachDialogView(std::shared_ptr<WexoTransformEachModel> model,
                                                         std::function<void()> onCancel, Apply onApply,
                                                         QWidget* parent)
    : QWidget(parent), model_(std::move(model)), on_cancel_(std::move(onCancel)), on_apply_(std::move(onApply)) {
  // One entry for each row built below: two scales, two moves and the angle.
  bounds_.reserve(5);
  QWidget* scale = each_group("Scale", {value_row("Horizontal", &EachModel::scaleH, EachModel::kScaleLowest, EachModel::kScaleHighest, "%", true),
                                   value_row("Vertical", &EachModel::scaleV, EachModel::kScaleLowest, EachModel::kScaleHighest, "%", true)});
  QWidget* move = each_group("Move", {value_row("Horizontal", &EachModel::moveH, EachModel::kMoveLowest, EachModel::kMoveHighest, "pt", true),
                                 value_row("Vertical", &EachModel::moveV, EachModel::kMoveLowest, EachModel::kMoveHighest, "pt", true)});
  QWidget* rotate =
      each_group("Rotate", {value_row("Angle", &EachModel::angle, EachModel::kAngleLowest, EachModel::kAngleHighest, "\u00B0", false)});
  random_ = new QCheckBox(each_text("Random"));
  random_->setFocusPolicy(Qt::NoFocus);
  random_->setChecked(model_->random);
  connect(random_, &QCheckBox::toggled, this, [this](bool on) { model_->random = on; });

  WexoVectorDialogParts parts;
  parts.heading = "Transform Each";
  parts.width = 380;
  parts.rows = {scale, move, rotate, random_};
  parts.footerFocusable = false;
  parts.extraButton = "Copy";
  parts.onExtra = [this] { copy(); };
  parts.onCancel = [this] {
    if (on_cancel_) on_cancel_();
  };
  parts.onOK = [this] { ok(); };
  fillWithVectorDialogFrame(this, parts);
}

void WexoTransformEachDialogView::show_value(const Bound& b) {
  const double v = (*model_).*(b.value);
  showLocaleNumber(b.field, v, 0, 2);
  if (b.slider) {
    // Without the blocker, setValue would run the valueChanged handler. For a model value beyond
    // the range, the slider's clamped position would then overwrite it.
    const QSignalBlocker quiet(b.slider);
    b.slider->setValue(int(std::lround(v * kEachSliderSteps)));
  }
}

void WexoTransformEachDialogView::commit(const Bound& b) {
  double typed = 0;
  // Finite input is brought into the row's range, so 720 typed for an angle limited to 360 becomes
  // 360. Other text changes nothing, and show_value() restores the old number.
  if (readLocaleNumber(b.field, &typed) && std::isfinite(typed))
    (*model_).*(b.value) = clamped_field_value(typed, b.lower, b.upper);
  show_value(b);
}

QLineEdit* WexoTransformEachDialogView::field(double EachModel::*value) const {
  for (const Bound& b : bounds_)
    if (b.value == value) return b.field;
  return nullptr;
}

// Null both for a member that has no row and for the angle, which has a row but no slider.
QSlider* WexoTransformEachDialogView::slider(double EachModel::*value) const {
  for (const Bound& b : bounds_)
    if (b.value == value) return b.slider;
  return nullptr;
}

void WexoTransformEachDialogView::ok() {
  // Every row is committed, not just the focused one, so no pending text is missing from the model
  // handed on.
  for (const Bound& b : bounds_) commit(b);
  if (on_apply_) on_apply_(*model_, false);
}

void WexoTransformEachDialogView::copy() {
  for (const Bound& b : bounds_) commit(b);
  if (on_apply_) on_apply_(*model_, true);
}

}  // namespace brenlow
