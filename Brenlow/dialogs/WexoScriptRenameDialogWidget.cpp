/*
 * Builds the rename form and binds it to a shared model. An edit of the name field is copied to
 * the model, which then decides whether Rename is enabled; Return, the buttons and Escape just
 * call the model's rename or cancel. Nothing here closes the widget or touches a file, so both
 * results depend on the model.
 */
#include "Brenlow/dialogs/WexoScriptRenameDialogWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

QLabel* secondary(const QString& text, qreal points, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

WexoScriptRenameDialogWidget::WexoScriptRenameDialogWidget(std::shared_ptr<WexoScriptRenameDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(10);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedWidth(340);

  auto* heading = new QLabel(tr("Rename Script"), this);
  QFont bold = heading->font();
  bold.setPointSizeF(13);
  bold.setWeight(QFont::DemiBold);
  heading->setFont(bold);
  stack->addWidget(heading);
  auto* explanation = secondary(tr("The file is renamed in your Scripts folder. Use letters, digits, spaces, "
                                   "\u201c-\u201d or \u201c_\u201d only."),
                                10, this);
  explanation->setWordWrap(true);
  stack->addWidget(explanation);
  stack->addWidget(dialogDivider(this));

  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  field_ = new QLineEdit(QString::fromStdString(model_->name), this);
  field_->setObjectName("wexo.scripts.rename.name");
  field_->setAccessibleName("wexo.scripts.rename.name");
  QFont fieldFont = field_->font();
  fieldFont.setPointSizeF(12);
  field_->setFont(fieldFont);
  row->addWidget(field_, 1);
  // The extension stands outside the field, so the text that sync copies to the model is the name
  // without it.
  row->addWidget(secondary(QString::fromStdString("." + model_->fileExtension), 11, this));
  stack->addLayout(row);
  stack->addWidget(dialogDivider(this));

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  rename_ = new QPushButton(tr("Rename"), this);
  rename_->setObjectName("wexo.scripts.rename.ok");
  rename_->setDefault(true);
  rename_->setAutoDefault(true);
  // The buttons never take the keyboard from the field.
  cancel->setFocusPolicy(Qt::NoFocus);
  rename_->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(cancel);
  buttons->addWidget(rename_);
  stack->addLayout(buttons);

  // The handlers hold their own shared pointer, so the model stays alive through rename() or
  // cancel() even when that call deletes this widget and model_ with it.
  const auto m = model_;
  const auto sync = [this] {
    model_->name = field_->text().toStdString();
    rename_->setEnabled(model_->canRename());
  };
  connect(field_, &QLineEdit::textChanged, this, sync);
  connect(field_, &QLineEdit::returnPressed, this, [m] { m->rename(); });
  connect(rename_, &QPushButton::clicked, this, [m] { m->rename(); });
  connect(cancel, &QPushButton::clicked, this, [m] { m->cancel(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [m] { m->cancel(); });
  // Run once by hand, because the text given to the field's constructor came before the connection
  // and would leave the button's state unset.
  sync();
  field_->selectAll();
  // Focus is asked for on a later pass of the event loop, after the constructor has returned; with
  // field_ as context the call is dropped if the field is deleted first.
  QTimer::singleShot(0, field_, [f = field_] { f->setFocus(); });
}

}  // namespace brenlow
