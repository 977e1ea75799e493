/*
 * Asks for one guide position on a named axis in the given unit. The field starts with the model's
 * text and is read back only when OK is pressed; nothing is stored while typing. The frame's two
 * buttons lead to model_, which holds the caller's callbacks.
 */
#include "Brenlow/dialogs/vector/WexoGuideDialogWidget.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"

namespace brenlow {

namespace {

// Milliseconds between building the dialog and selecting the field's text.
constexpr int kGuideFieldSelectDelayMs = 200;

}  // namespace

WexoGuideDialogWidget::WexoGuideDialogWidget(std::string axisLabel, utilities::WexoSetupUnits unit,
                                             std::function<void()> onCancel, std::function<void(double points)> onOK,
                                             double displayValue, QWidget* parent)
    : QWidget(parent), model_(std::move(axisLabel), unit, std::move(onCancel), std::move(onOK), displayValue) {
  field_ = new QLineEdit(QString::fromStdString(model_.text()));
  field_->setObjectName("wexo.guide.position");
  field_->setAlignment(Qt::AlignRight);
  const std::string abbreviation(utilities::wexo_setup_unit(unit).abbreviation);
  WexoVectorDialogParts parts;
  parts.heading = "Guide Position";
  parts.width = 320;
  parts.rows = {makeVectorValueRow(model_.axisLabel() + ":", 24, field_, 90, abbreviation)};
  parts.onCancel = [this] { model_.cancel(); };
  // The text has to reach the model before ok(), which otherwise would work on the text from
  // before the edit.
  parts.onOK = [this] {
    model_.setText(field_->text().toStdString());
    model_.ok();
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* frame = makeVectorDialogFrame(parts);
  layout->addWidget(frame);
  // The buttons never take the focus: a click leaves the typed text for OK
  // to read as typed.
  for (QPushButton* button : frame->findChildren<QPushButton*>()) button->setFocusPolicy(Qt::NoFocus);
  // Focus given to the dialog as a whole lands in the field.
  setFocusProxy(field_);
  QPointer<QLineEdit> field = field_;
  // With the field as context the timer dies with it. The focus test leaves the text unselected if
  // the user has already moved elsewhere.
  QTimer::singleShot(kGuideFieldSelectDelayMs, field_, [field] {
    if (field && field->hasFocus()) field->selectAll();
  });
}

}  // namespace brenlow
