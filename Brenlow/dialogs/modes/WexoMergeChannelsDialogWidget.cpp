/*
 * Puts the merge dialog's controls over a shared model and keeps the two in step. A choice in a
 * combo box goes to the model as the id stored in the item's data, not as its index. The model's
 * changed callback is bound to refresh, which sets the selections and the validation text. The
 * channel rows are not made in the constructor body but by the first refresh that finds them out
 * of date.
 */
#include "Brenlow/dialogs/modes/WexoMergeChannelsDialogWidget.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

QWidget* popup_row(const std::string& label, QComboBox* popup, int width) {
  popup->setFixedWidth(width);
  return makeLabelledRow(label, {popup}, 104);
}

}  // namespace

WexoMergeChannelsDialogWidget::WexoMergeChannelsDialogWidget(std::shared_ptr<WexoMergeChannelsDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoMergeChannelsDialog* m = model_.get();
  frame_ = beginModeDialog(this, 440);
  mode_ = new QComboBox();
  for (const auto& [mode, title] : WexoMergeChannelsDialog::modeMenu())
    mode_->addItem(QString::fromStdString(localized_menu_title(title)), QVariant::fromValue<qlonglong>(mode));
  connect(mode_, &QComboBox::activated, this, [this, m](int index) { m->setMode(mode_->itemData(index).toLongLong()); });
  frame_.column->addWidget(popup_row(localized_menu_title("Mode:"), mode_, 180));

  auto* channels = new QWidget(this);
  channelRows_ = new QVBoxLayout(channels);
  channelRows_->setContentsMargins(0, 0, 0, 0);
  channelRows_->setSpacing(10);
  frame_.column->addWidget(sectionBox(channels));

  endModeDialog(this, frame_, true, localized_menu_title("OK"), [m] { m->ok(); }, [m] { m->cancel(); });
  // Bound after endModeDialog, since refresh writes to frame_.validation, which that call creates.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and may outlive the widget, so the callback that captures this is cleared
// here.
WexoMergeChannelsDialogWidget::~WexoMergeChannelsDialogWidget() { model_->changed = nullptr; }

void WexoMergeChannelsDialogWidget::rebuildChannelRows() {
  // Deleting a layout item leaves its widget alive, so both are deleted. Each combo box is a child
  // of its row and goes with it, which leaves the pointers in pickers_ stale until the clear
  // below.
  while (QLayoutItem* item = channelRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  pickers_.clear();
  WexoMergeChannelsDialog* m = model_.get();
  const std::vector<std::string> names = m->channelNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto* popup = new QComboBox();
    for (const WexoMergeChannelSource& source : m->sources())
      popup->addItem(QString::fromStdString(source.title), QVariant::fromValue<qlonglong>(source.id));
    connect(popup, &QComboBox::activated, this, [m, popup, i](int index) { m->pick(i, popup->itemData(index).toLongLong()); });
    channelRows_->addWidget(popup_row(localized_menu_title(names[i]) + ":", popup, 240));
    pickers_.push_back(popup);
  }
  shownMode_ = m->mode();
}

void WexoMergeChannelsDialogWidget::refresh() {
  WexoMergeChannelsDialog* m = model_.get();
  // The count is checked as well as the mode, so that each picker index below still has a channel
  // in the model.
  if (shownMode_ != m->mode() || pickers_.size() != m->channelNames().size()) rebuildChannelRows();
  {
    const QSignalBlocker block(mode_);
    // An id missing from the list gives -1 from findData, which leaves the box with nothing
    // selected.
    mode_->setCurrentIndex(mode_->findData(QVariant::fromValue<qlonglong>(m->mode())));
  }
  for (std::size_t i = 0; i < pickers_.size(); ++i) {
    const QSignalBlocker block(pickers_[i]);
    pickers_[i]->setCurrentIndex(pickers_[i]->findData(QVariant::fromValue<qlonglong>(m->pickShown(i))));
  }
  frame_.validation->setMessage(m->validation());
  adjustSize();
}

}  // namespace brenlow
