/*
 * Offers one radio button for each axis in the model's table, in a row placed inside the shared
 * vector dialog frame. A button that turns on writes its axis to the model, and the frame's Cancel
 * and OK callbacks go straight to the model, so the widget holds no choice of its own.
 */
#include "Brenlow/dialogs/vector/WexoAverageAxisDialogWidget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoAverageAxisDialogWidget::WexoAverageAxisDialogWidget(std::function<void()> onCancel,
                                                         std::function<void(std::string)> onOK, QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK)) {
  auto* group_row = new QWidget();
  auto* row = new QHBoxLayout(group_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new QLabel(QString::fromStdString(utilities::localized("Axis:"))));
  auto* group = new QButtonGroup(group_row);
  for (const auto& axis : WexoAverageAxisDialog::axes()) {
    auto* button = new QRadioButton(QString::fromStdString(utilities::localized(axis.title)));
    button->setObjectName(QString::fromUtf8(axis.raw.data(), static_cast<int>(axis.raw.size())));
    // Set before the connect below, so the initial check does not write back to the model.
    button->setChecked(axis.axis == model_.axis());
    group->addButton(button);
    // toggled fires for the button going off as well as the one going on; only the latter stores
    // its axis.
    connect(button, &QRadioButton::toggled, this, [this, a = axis.axis](bool on) {
      if (on) model_.setAxis(a);
    });
    // The enum value is the index that choice() uses, so it must stay within 0 to 2.
    choices_[static_cast<int>(axis.axis)] = button;
    row->addWidget(button);
  }
  row->addStretch(1);
  WexoVectorDialogParts parts;
  parts.heading = "Average";
  parts.width = 300;
  parts.rows = {group_row};
  parts.texts = {"Moves every selected anchor point onto the average position."};
  parts.onCancel = [this] { model_.cancel(); };
  parts.onOK = [this] { model_.ok(); };
  fillWithVectorDialogFrame(this, parts);
}

}  // namespace brenlow
