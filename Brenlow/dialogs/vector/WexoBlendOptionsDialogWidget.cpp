/*
 * Edits a blend step count in a text field with a stepper, while the model holds the accepted
 * value. commit_field() passes readable text to the model and show_steps() writes the model's
 * count back, so a refused entry gives way to the last accepted one. The stepper and OK both
 * commit the field before they act.
 */
#include "Brenlow/dialogs/vector/WexoBlendOptionsDialogWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoBlendOptionsDialogWidget::WexoBlendOptionsDialogWidget(bool appliesToSelection, std::int64_t initialSteps,
                                                           std::function<void()> onCancel,
                                                           std::function<void(std::int64_t)> onOK, QWidget* parent)
    : QWidget(parent), model_(appliesToSelection, initialSteps, std::move(onCancel), std::move(onOK)) {
  auto* spacing = new QWidget();
  auto* row = new QHBoxLayout(spacing);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new QLabel(QString::fromStdString(utilities::localized("Spacing:"))));
  auto* kind = new QLabel(QString::fromStdString(utilities::localized("Specified Steps")));
  kind->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(kind);
  row->addStretch(1);
  field_ = new QLineEdit();
  field_->setObjectName("wexo.blend.steps");
  field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field_->setFixedWidth(60);
  connect(field_, &QLineEdit::editingFinished, this, [this] { commit_field(); });
  row->addWidget(field_);
  // Committing first makes the step start from the typed count: with 12 in the model and an
  // accepted 20 in the field, a delta of 1 steps from 20, not 12.
  row->addWidget(makeVectorStepper([this](int delta) {
    commit_field();
    model_.stepBy(delta);
    show_steps();
  }));
  WexoVectorDialogParts parts;
  parts.heading = "Blend Options";
  parts.width = 360;
  parts.rows = {spacing};
  parts.texts = {model_.description(),
                 "Smooth Color and Specified Distance spacing, and the blend orientation switch, are not implemented."};
  parts.onCancel = [this] { model_.cancel(); };
  // OK can run while the field still has focus and has not emitted editingFinished, so its text is
  // taken here.
  parts.onOK = [this] {
    commit_field();
    model_.ok();
  };
  fillWithVectorDialogFrame(this, parts);
  show_steps();
}

void WexoBlendOptionsDialogWidget::commit_field() {
  // Plain whole numbers only: a fraction or grouping is refused like a
  // count out of range.
  bool ok = false;
  const long long typed = QLocale().toLongLong(field_->text().trimmed(), &ok);
  if (ok) model_.typeSteps(typed);
  show_steps();
}

void WexoBlendOptionsDialogWidget::show_steps() {
  const QString text = QString::number(model_.steps());
  // setText moves the cursor to the end, so text that already matches is left alone.
  if (field_->text() != text) field_->setText(text);
}

}  // namespace brenlow
