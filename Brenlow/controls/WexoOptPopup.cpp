/*
 * Shows one option in a combo box through three callbacks, so nothing here depends on the option's
 * value type. The titles are read once, at construction, while refresh rereads the selection
 * alone. A user's pick goes to the option first and then comes back through refresh, so the box
 * shows what the option holds, not merely what was clicked.
 */
#include "Brenlow/controls/WexoOptPopup.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "Brenlow/controls/WexoOptNumber.h"
#include "Brenlow/controls/a11y_tag.h"

namespace brenlow {

WexoOptPopupWidget::WexoOptPopupWidget(const std::string& label, double width, const std::string& axID,
                                       Access access, QWidget* parent)
    : QWidget(parent), access_(std::move(access)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  if (!label.empty()) row->addWidget(make_option_caption(label, this), 0, Qt::AlignVCenter);
  button_ = new QComboBox(this);
  for (const std::string& title : access_.titles()) button_->addItem(QString::fromStdString(title));
  // The row's width is a floor: the longest title must show whole in the current font.
  button_->setFixedWidth(std::max(static_cast<int>(width), button_->sizeHint().width()));
  apply_a11y_tag(button_, {axID, label, ""});
  row->addWidget(button_, 0, Qt::AlignVCenter);
  QObject::connect(button_, &QComboBox::activated, this, [this](int index) {
    access_.choose(index);
    refresh();
  });
  refresh();
}

void WexoOptPopupWidget::refresh() {
  QSignalBlocker quiet(button_);
  std::optional<int> selected = access_.selected();
  // No selection becomes index -1, which leaves the combo box without a current entry.
  button_->setCurrentIndex(selected.value_or(-1));
}

}  // namespace brenlow
