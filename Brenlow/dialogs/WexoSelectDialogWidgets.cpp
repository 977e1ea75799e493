/*
 * Binds two small forms to their models, with shared helpers for the fixed-width column, the
 * right-aligned label and the button row. In the value dialog an edit is stored as text and the
 * model answers whether OK is enabled; OK or Return then calls commit(). The picker stores the
 * chosen row and hands it to the model's onOK. Neither widget closes itself, so the callbacks have
 * to end the dialog.
 */
#include "Brenlow/dialogs/WexoSelectDialogWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brenlow {

namespace {

QVBoxLayout* dialog_stack(QWidget* widget) {
  auto* stack = new QVBoxLayout(widget);
  stack->setSpacing(12);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget->setFixedWidth(300);
  return stack;
}

QLabel* caption(const std::string& text, int width) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Flexible space, Cancel (Escape) and the default OK.
QPushButton* add_buttons(QWidget* owner, QVBoxLayout* stack, const std::function<void()>& cancel,
                         const std::function<void()>& ok) {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  // Made without a parent: adding the row to the stack, which already belongs to a widget, hands
  // both buttons to that widget.
  auto* cancel_button = new QPushButton(QObject::tr("Cancel"));
  auto* ok_button = new QPushButton(QObject::tr("OK"));
  ok_button->setDefault(true);
  ok_button->setAutoDefault(true);
  row->addWidget(cancel_button);
  row->addWidget(ok_button);
  stack->addLayout(row);
  // The callbacks are copied into the connections, so a later change of the model's onCancel is
  // not seen here. An empty cancel is ignored; ok is called unchecked and must be set.
  QObject::connect(cancel_button, &QPushButton::clicked, owner, [cancel] { if (cancel) cancel(); });
  QObject::connect(ok_button, &QPushButton::clicked, owner, [ok] { ok(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner);
  QObject::connect(escape, &QShortcut::activated, owner, [cancel] { if (cancel) cancel(); });
  return ok_button;
}

}  // namespace

WexoSelectValueDialogWidget::WexoSelectValueDialogWidget(std::shared_ptr<WexoSelectValueDialog> model,
                                                         QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = dialog_stack(this);
  auto* row = new QHBoxLayout();
  row->addWidget(caption(model_->label, 110));
  field_ = new QLineEdit(QString::fromStdString(model_->text));
  field_->setObjectName("wexo.select.dialog.value");
  field_->setAccessibleName("wexo.select.dialog.value");
  field_->setFixedWidth(70);
  row->addWidget(field_);
  row->addWidget(new QLabel(QString::fromStdString(model_->unit)));
  row->addStretch(1);
  stack->addLayout(row);
  auto* range = new QLabel(QString::fromStdString(model_->rangeText()));
  QFont small = range->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  range->setFont(small);
  range->setForegroundRole(QPalette::PlaceholderText);
  stack->addWidget(range);
  auto model_ref = model_;
  ok_ = add_buttons(this, stack, model_->onCancel, [model_ref] { model_ref->commit(); });
  ok_->setObjectName("wexo.select.dialog.ok");
  ok_->setAccessibleName("wexo.select.dialog.ok");
  const auto sync = [this] {
    model_->text = field_->text().toStdString();
    ok_->setEnabled(model_->okEnabled());
  };
  connect(field_, &QLineEdit::textChanged, this, sync);
  connect(field_, &QLineEdit::returnPressed, this, [model_ref] { model_ref->commit(); });
  // Sets the first state of OK, which no textChanged signal has reported yet.
  sync();
  field_->selectAll();
  field_->setFocus();
}

WexoSelectPickerDialogWidget::WexoSelectPickerDialogWidget(std::shared_ptr<WexoSelectPickerDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = dialog_stack(this);
  auto* row = new QHBoxLayout();
  row->addWidget(caption(model_->label, 80));
  picker_ = new QComboBox();
  picker_->setFixedWidth(180);
  // A row's position equals its index in names, so two entries with the same name remain separate
  // choices.
  for (std::size_t i = 0; i < model_->names.size(); ++i)
    picker_->addItem(QString::fromStdString(model_->names[i]), static_cast<qlonglong>(i));
  // Set before the connection below, so the preselection is not written back to the model.
  picker_->setCurrentIndex(static_cast<int>(model_->index));
  row->addWidget(picker_);
  row->addStretch(1);
  stack->addLayout(row);
  connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) { model_->index = index; });
  auto model_ref = model_;
  add_buttons(this, stack, model_->onCancel, [model_ref] {
    // Read at the click, unlike onCancel, so an onOK set after construction still counts.
    if (model_ref->onOK) model_ref->onOK(model_ref->index);
  });
}

}  // namespace brenlow
