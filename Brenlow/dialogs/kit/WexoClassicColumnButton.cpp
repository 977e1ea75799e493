/*
 * Makes a command button whose size, font and default role are fixed in the constructor, while
 * update() replaces its action, title, enabled state and tooltip.
 */
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"

#include <QShortcut>

#include <cmath>

namespace brenlow {

WexoClassicColumnButton::WexoClassicColumnButton(const Config& config, QWidget* parent) : QPushButton(parent) {
  setFixedSize(static_cast<int>(std::lround(config.width)), static_cast<int>(std::lround(config.height)));
  QFont bold = font();
  bold.setBold(true);
  bold.setPixelSize(static_cast<int>(std::lround(config.fontSize)));
  setFont(bold);
  // In a QDialog, push buttons are auto-default, and one with the focus would take Return from the
  // default button.
  setAutoDefault(false);
  if (config.isDefault) {
    setDefault(true);
    // setDefault() has its effect in a QDialog only; the shortcut answers Return throughout the
    // window, whatever its kind.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
      if (isEnabled()) click();
    });
  }
  // Connected once: action_ is looked up at each click, so update() can swap it without
  // reconnecting. An empty action does nothing.
  connect(this, &QPushButton::clicked, this, [this] {
    if (action_) action_();
  });
  update(config);
}

void WexoClassicColumnButton::update(const Config& config) {
  action_ = config.action;
  QString title = QString::fromStdString(config.title);
  if (text() != title) setText(title);
  setEnabled(!config.disabled);
  setToolTip(config.help ? QString::fromStdString(*config.help) : QString());
}

}  // namespace brenlow
