/*
 * Asks for the sizes of one shape, with rows picked by the shape's kind. A table of pointers to
 * model members drives the construction: each length becomes a text field and each count a
 * stepper, both stored under their label with the address of the value they edit. Nothing is
 * written to the model while the user types; ok() copies all the fields into it, then lets the
 * model commit and reports the outcome through one of the two closures.
 */
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

constexpr int kShapeFieldSelectDelayMs = 200;

// Exactly one of the two member pointers is set in each row; the constructor tests the length
// first and takes the count otherwise.
struct ShapeRow {
  const char* label;
  // A length of the model, or (when null) a count.
  double WexoShapeDialogModel::*length;
  int WexoShapeDialogModel::*count;
};

// The labels are also the keys for lengthField() and countField(), so changing one changes what
// callers must ask for. A kind that is not named here gets plain width and height.
std::vector<ShapeRow> shape_rows_of(const std::string& kind) {
  using M = WexoShapeDialogModel;
  if (kind == "polygon") return {{"Radius:", &M::radius, nullptr}, {"Sides:", nullptr, &M::sides}};
  if (kind == "star") {
    return {{"Radius 1:", &M::radius, nullptr}, {"Radius 2:", &M::radius2, nullptr}, {"Points:", nullptr, &M::points}};
  }
  if (kind == "roundedrect") {
    return {{"Width:", &M::width, nullptr}, {"Height:", &M::height, nullptr}, {"Corner:", &M::corner, nullptr}};
  }
  // Edits the same corner value as "roundedrect" but under a longer label, so its lookup key
  // differs too.
  if (kind == "rect") {
    return {{"Width:", &M::width, nullptr}, {"Height:", &M::height, nullptr}, {"Corner Radius:", &M::corner, nullptr}};
  }
  return {{"Width:", &M::width, nullptr}, {"Height:", &M::height, nullptr}};
}

// At most three fraction digits, with a decimal point whatever the locale.
QString shape_length_text(double value) { return QString::fromStdString(platform::format_trimmed(value, 3)); }

}  // namespace

WexoShapeDialogWidget::WexoShapeDialogWidget(const std::string& kind, utilities::WexoSetupUnits units,
                                             std::function<void()> onCancel,
                                             std::function<void(const WexoShapeDialogModel::Values&)> onOK,
                                             QWidget* parent)
    : QWidget(parent), model_(kind, units), on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {
  // The wider column makes room for "Corner Radius:".
  const double label_width = kind == "rect" ? 96 : 62;
  const std::string unit(utilities::wexo_setup_unit(units).abbreviation);
  std::vector<QWidget*> rows;
  QWidget* first = nullptr;
  for (const ShapeRow& spec : shape_rows_of(kind)) {
    if (spec.length) {
      auto* field = new QLineEdit(shape_length_text(model_.*spec.length));
      field->setObjectName(QString("wexo.shape.") + spec.label);
      // The address points into the model_ member, so it stays good for as long as the widget
      // lives.
      lengths_[spec.label] = {field, &(model_.*spec.length)};
      rows.push_back(makeVectorValueRow(spec.label, label_width, field, 80, unit));
      if (!first) first = field;
      continue;
    }
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(QString::fromStdString(utilities::localized(spec.label)));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setFixedWidth(static_cast<int>(label_width));
    auto* spin = new QSpinBox();
    spin->setObjectName(QString("wexo.shape.") + spec.label);
    spin->setRange(3, 100);
    spin->setAlignment(Qt::AlignRight);
    spin->setFixedWidth(80);
    // The value kept may be below the stepper's least; it shows as kept.
    spin->setMinimum(std::min(3, model_.*spec.count));
    // Comes after the range because a spin box clamps what it is given: a kept 2 lowers the
    // minimum to 2 and shows as 2, while a kept 5 leaves the minimum at 3.
    spin->setValue(model_.*spec.count);
    counts_[spec.label] = {spin, &(model_.*spec.count)};
    layout->addWidget(title);
    layout->addWidget(spin);
    layout->addStretch(1);
    rows.push_back(row);
  }
  WexoVectorDialogParts parts;
  parts.heading = "Options";
  parts.width = kind == "rect" ? 380 : 340;
  parts.rows = rows;
  parts.onCancel = [this] { cancel(); };
  parts.onOK = [this] { ok(); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* frame = makeVectorDialogFrame(parts);
  layout->addWidget(frame);
  // Clicking a button then leaves the focus in the field being edited.
  for (QPushButton* button : frame->findChildren<QPushButton*>()) button->setFocusPolicy(Qt::NoFocus);
  if (first) {
    setFocusProxy(first);
    QPointer<QWidget> field = first;
    // The field is the timer's context, so the call is dropped if the field is destroyed first.
    // The focus test avoids selecting text in a field the user has already left.
    QTimer::singleShot(kShapeFieldSelectDelayMs, first, [field] {
      if (auto* edit = qobject_cast<QLineEdit*>(field.data()); edit && edit->hasFocus()) edit->selectAll();
    });
  }
}

QLineEdit* WexoShapeDialogWidget::lengthField(const std::string& label) const {
  auto found = lengths_.find(label);
  return found == lengths_.end() ? nullptr : found->second.first;
}

QSpinBox* WexoShapeDialogWidget::countField(const std::string& label) const {
  auto found = counts_.find(label);
  return found == counts_.end() ? nullptr : found->second.first;
}

void WexoShapeDialogWidget::readFields() {
  for (auto& [label, row] : lengths_) {
    double value = 0;
    // Either decimal sign is accepted: "12,5" becomes "12.5" before parsing.
    const std::string text = row.first->text().trimmed().replace(',', '.').toStdString();
    if (platform::parse_double(text, &value) && std::isfinite(value)) *row.second = value;
    // Written back even after a failed read, so rejected text gives way to the value that was
    // kept.
    row.first->setText(shape_length_text(*row.second));
  }
  for (auto& [label, row] : counts_) *row.second = row.first->value();
}

void WexoShapeDialogWidget::cancel() {
  if (on_cancel_) on_cancel_();
}

void WexoShapeDialogWidget::ok() {
  readFields();
  // The model may yield no values; OK then ends as a cancel, so one press never runs both
  // closures.
  const std::optional<WexoShapeDialogModel::Values> values = model_.commit();
  if (!values) {
    cancel();
    return;
  }
  if (on_ok_) on_ok_(*values);
}

}  // namespace brenlow
