/*
 * Lays out a row of tool buttons, one for each segment of the model. A click goes to the model's
 * pick(), and show_states() then copies the enabled and on states back to the buttons. The buttons
 * are made once, in the constructor, and sit in buttons_ under their segment index.
 */
#include "Brenlow/dialogs/kit/WexoClassicSegmentedControlWidget.h"

#include <QToolButton>

#include <cmath>

#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

WexoClassicSegmentedControlWidget::WexoClassicSegmentedControlWidget(WexoClassicSegmentedControl::Config config,
                                                                     QWidget* parent)
    : QWidget(parent), model_(config) {
  int w = static_cast<int>(std::lround(config.segmentWidth));
  int h = static_cast<int>(std::lround(config.height));
  setFixedSize(static_cast<int>(std::lround(model_.width())), h);
  for (int i = 0; i < model_.count(); ++i) {
    auto* button = new QToolButton(this);
    // The extra 1 is the space between segments: with w = 22 they start at 0, 23 and 46.
    button->setGeometry(i * (w + 1), 0, w, h);
    // Momentary segments hold no on state, so show_states() sets only whether they are enabled.
    button->setCheckable(config.tracking != WexoClassicSegmentedControl::Tracking::momentary);
    QIcon icon = system_symbol_icon(config.symbols[i]);
    if (!icon.isNull()) button->setIcon(icon);
    button->setIconSize(QSize(15, 15));
    button->setAccessibleName(QString::fromStdString(model_.name(i)));
    if (auto tip = model_.tooltip(i)) button->setToolTip(QString::fromStdString(*tip));
    connect(button, &QToolButton::clicked, this, [this, i] {
      model_.pick(i);
      // Qt has already flipped a checkable button when `clicked` arrives. Reading the model again
      // corrects that if the pick was not taken as a toggle, and updates the other segments.
      show_states();
    });
    buttons_.push_back(button);
  }
  show_states();
}

// Changes states only: symbols, names, tooltips and sizes stay as built. The new config must not
// have more segments than the old one, as show_states() indexes buttons_ by the model's count.
void WexoClassicSegmentedControlWidget::update(WexoClassicSegmentedControl::Config config) {
  model_.update(std::move(config));
  show_states();
}

void WexoClassicSegmentedControlWidget::show_states() {
  for (int i = 0; i < model_.count(); ++i) {
    QToolButton* button = buttons_[i];
    button->setEnabled(model_.enabled());
    if (button->isCheckable() && button->isChecked() != model_.on(i)) button->setChecked(model_.on(i));
  }
}

}  // namespace brenlow
