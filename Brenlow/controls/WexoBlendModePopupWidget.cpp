/*
 * Binds a combo box to a WexoBlendModePopup: entries show a title and carry their key as item
 * data, and picks, highlights and the closing of the menu go to the model. refresh brings the box
 * in line with the model, at construction and after each reconfigure.
 */
#include "Brenlow/controls/WexoBlendModePopupWidget.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

#include "Brenlow/controls/control_size.h"

namespace brenlow {

WexoBlendModePopupWidget::WexoBlendModePopupWidget(WexoBlendModePopup::Config config, QWidget* parent)
    : QComboBox(parent), model_(std::make_unique<WexoBlendModePopup>(std::move(config))) {
  setToolTip(QString::fromUtf8(WexoBlendModePopup::kToolTip));
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(1);
  // activated fires for the user's choices only, so the setCurrentIndex in refresh does not come
  // back as a pick.
  QObject::connect(this, &QComboBox::activated, this, [this](int index) {
    const QString key = itemData(index).toString();
    if (!key.isNull()) model_->picked(key.toStdString());
  });
  QObject::connect(this, &QComboBox::highlighted, this, [this](int index) {
    const QVariant key = itemData(index);
    model_->highlighted(key.isValid() ? std::optional<std::string>(key.toString().toStdString()) : std::nullopt);
  });
  refresh();
}

void WexoBlendModePopupWidget::reconfigure(WexoBlendModePopup::Config config) {
  model_->reconfigure(std::move(config));
  refresh();
}

void WexoBlendModePopupWidget::refresh() {
  const WexoBlendModePopup::Config& config = model_->config();
  setFixedWidth(static_cast<int>(config.width));
  apply_control_size(this, config.compact ? WexoControlSize::mini : config.size, config.compact ? 10.0 : 0.0);
  // Clearing and refilling moves the current index; the blocker keeps those signals from listeners
  // until refresh returns.
  QSignalBlocker quiet(this);
  if (model_->sync()) {
    clear();
    for (const std::string& key : model_->currentKeys())
      addItem(QString::fromStdString(WexoBlendModePopup::title(key)), QString::fromStdString(key));
  }
  // Rebuilt or not, the entries follow the current list of unavailable keys.
  if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
    for (int i = 0; i < count(); ++i) {
      QStandardItem* item = items->item(i);
      const bool available = model_->keyAvailable(itemData(i).toString().toStdString());
      item->setEnabled(available);
      item->setToolTip(available ? QString() : QString::fromStdString(config.unavailableTip));
    }
  }
  // Without a bound index the box keeps whichever entry is current.
  if (std::optional<int> index = model_->boundIndex(); index && *index != currentIndex()) setCurrentIndex(*index);
}

void WexoBlendModePopupWidget::hidePopup() {
  QComboBox::hidePopup();
  // Closing the list without a choice emits no activated, so this is how the model learns that the
  // menu has gone.
  model_->menuClosed();
}

}  // namespace brenlow
