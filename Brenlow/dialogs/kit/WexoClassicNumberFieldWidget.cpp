#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"

#include <cmath>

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
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    typing_ = true;
    model_.textDidChange(t.toStdString());
  });
  connect(this, &QLineEdit::editingFinished, this, [this] {
    typing_ = false;
    model_.didEndEditing(text().toStdString());
  });
  update(config);
}

void WexoClassicNumberFieldWidget::update(const WexoClassicNumberField::Config& config) {
  if (auto shown = model_.update(config, typing_ && hasFocus(), text().toStdString()))
    setText(QString::fromStdString(*shown));
}

}  // namespace brenlow
