/*
 * Carries text between a line edit and its number field model. Each edit by the user is reported
 * to the model, and the end of editing hands over the final text; update() works the other way and
 * shows the text the model returns. typing_ marks text that has been typed but not yet handed
 * over.
 */
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"

#include <QApplication>

#include <cmath>

#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

namespace brenlow {

WexoClassicNumberFieldWidget::WexoClassicNumberFieldWidget(const WexoClassicNumberField::Config& config, QWidget* parent)
    : QLineEdit(parent), model_(config) {
  setFixedSize(static_cast<int>(std::lround(config.width)), static_cast<int>(std::lround(config.height)));
  QFont bold = font();
  bold.setBold(true);
  bold.setPixelSize(static_cast<int>(std::lround(config.fontSize)));
  setFont(bold);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setAccessibleName(QString::fromStdString(config.title));
  // `textEdited` is not sent for setText(), so text shown by update() does not count as typing.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    typing_ = true;
    model_.textDidChange(t.toStdString());
  });
  connect(this, &QLineEdit::editingFinished, this, [this] { endEditing(); });
  // OK does not take the focus: the typed text is handed over before the
  // dialog reads its values, not after, as the window closes.
  confirm_observer_ =
      platform::NotificationCenter::shared().add_observer(kWexoStdDialogWillConfirm, [this](const platform::Notification&) {
        // The notification is shared by all dialogs, so a field answers only if it holds
        // unfinished typing and its window is the active one.
        if (typing_ && window() != nullptr && window()->isActiveWindow()) endEditing();
      });
  update(config);
}

void WexoClassicNumberFieldWidget::endEditing() {
  // Cleared first, so if the owner responds to didEndEditing() by calling update(), the field no
  // longer counts as being typed in.
  typing_ = false;
  model_.didEndEditing(text().toStdString());
}

void WexoClassicNumberFieldWidget::update(const WexoClassicNumberField::Config& config) {
  // When the model returns nothing, the text is left alone, and the cursor with it.
  if (auto shown = model_.update(config, typing_ && hasFocus(), text().toStdString()))
    setText(QString::fromStdString(*shown));
}

void endFieldEditingInside(QWidget* owner) {
  QWidget* focused = QApplication::focusWidget();
  // Losing the focus makes a line edit send `editingFinished`, so its text arrives while the owner
  // is still whole. Focus on `owner` itself is left as it is.
  if (focused && owner->isAncestorOf(focused)) focused->clearFocus();
}

}  // namespace brenlow
