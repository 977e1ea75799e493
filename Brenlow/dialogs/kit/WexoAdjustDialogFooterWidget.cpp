/*
 * Lays out the bottom row of a dialog and ties its buttons and Preview box to a footer model.
 * Clicks and Escape go to the model; update(), setOptionHeld() and setOkDisabled() change the
 * model first and then call refresh(), which copies its state onto the widgets. refresh() also
 * hands the model's confirm action to the surrounding dialog window.
 */
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoAdjustDialogFooterWidget::WexoAdjustDialogFooterWidget(WexoAdjustDialogFooter::Config config, QWidget* extra,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(config)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // Without a preview, preview_ stays null, which refresh() tests for.
  if (model_.hasPreview()) {
    preview_ = new QCheckBox(QString::fromStdString(utilities::localized("Preview")));
    preview_->setObjectName("wexo.footer.preview");
    connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
      // The setter runs only when the box and the owner's value really differ.
      if (model_.config().previewEnabled() != on) model_.config().previewEnabled(on);
    });
    row->addWidget(preview_);
  }
  row->addSpacing(16);
  row->addStretch(1);
  if (extra) row->addWidget(extra);
  second_ = new QPushButton();
  second_->setObjectName("wexo.footer.cancel");
  dialogButtonStyle(second_, 68);
  connect(second_, &QPushButton::clicked, this, [this] { model_.cancelOrReset(); });
  row->addWidget(second_);
  ok_ = new QPushButton();
  ok_->setObjectName("wexo.footer.ok");
  dialogDefaultButtonStyle(ok_, 68);
  connect(ok_, &QPushButton::clicked, this, [this] { model_.confirm(); });
  row->addWidget(ok_);
  // Escape presses the second button wherever the focus is in the dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { model_.cancelOrReset(); });
  // The button titles are set in refresh(), so it has to run before sizeHint() is read below.
  refresh();
  // Nothing is cut: the row is never narrower than its natural width.
  setMinimumWidth(sizeHint().width());
}

void WexoAdjustDialogFooterWidget::update(WexoAdjustDialogFooter::Config config) {
  model_.update(std::move(config));
  refresh();
}

void WexoAdjustDialogFooterWidget::setOptionHeld(bool held) {
  model_.setOptionHeld(held);
  refresh();
}

void WexoAdjustDialogFooterWidget::setOkDisabled(bool disabled) {
  model_.setOkDisabled(disabled);
  refresh();
}

void WexoAdjustDialogFooterWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // When the footer is made, its parent may not sit in the dialog window yet; by the time it is
  // shown, window() finds that window and the confirm action can be installed.
  refresh();
}

void WexoAdjustDialogFooterWidget::refresh() {
  const auto& config = model_.config();
  second_->setText(QString::fromStdString(model_.secondButtonTitle()));
  ok_->setText(QString::fromStdString(config.okTitle));
  ok_->setEnabled(!config.okDisabled);
  // Both are tested because update() can bring a config without previewEnabled after the box was
  // made.
  if (preview_ && config.previewEnabled) {
    bool on = config.previewEnabled();
    if (preview_->isChecked() != on) {
      // A tick that merely follows the owner's value must not send `toggled` as if the user had
      // clicked.
      QSignalBlocker quiet(preview_);
      preview_->setChecked(on);
    }
  }
  // In any other kind of window the cast gives null and no confirm action is installed.
  if (auto* window = dynamic_cast<WexoAuxDialogWindow*>(this->window()))
    window->set_on_confirm(model_.confirmHookAction());
  // The minimum only grows: if a shorter title takes the hint from 300 to 290, the row stays at
  // 300 and does not jump as Alt is pressed and released.
  setMinimumWidth(std::max(minimumWidth(), sizeHint().width()));
}

}  // namespace brenlow
