#include "Brenlow/dialogs/modes/WexoChannelOptionsDialogWidget.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

WexoChannelOptionsDialogWidget::WexoChannelOptionsDialogWidget(std::shared_ptr<WexoChannelOptionsDialog> model,
                                                               QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoChannelOptionsDialog* m = model_.get();
  frame_ = beginModeDialog(this, 380);
  auto* name = new QLineEdit(QString::fromStdString(m->name()));
  name->setPlaceholderText(QString::fromStdString(localized_menu_title("Name")));
  name->setFixedWidth(200);
  connect(name, &QLineEdit::textEdited, this, [m](const QString& text) { m->setName(text.toStdString()); });
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Name:"), {name}, 84));

  well_ = new QPushButton();
  well_->setObjectName("wexo.channelopts.colorwell");
  well_->setAccessibleName(QString::fromStdString(localized_menu_title("Channel Color")));
  well_->setFixedSize(44, 24);
  connect(well_, &QPushButton::clicked, this, [this] { chooseColour(); });
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Color:"), {well_}, 84));

  auto* opacity = new WexoStdField(localized_menu_title("Opacity"),
                                   {[m] { return m->opacityText(); }, [m](std::string t) { m->setOpacityText(t); }}, 64);
  opacity->setPlaceholderText(QString::fromStdString(localized_menu_title("Opacity")));
  auto* percent = new QLabel("%");
  percent->setForegroundRole(QPalette::PlaceholderText);
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Opacity:"), {opacity, percent}, 84));

  endModeDialog(this, frame_, false, localized_menu_title("OK"), [m] { m->ok(); }, [m] { m->cancel(); });
  showColour();
}

void WexoChannelOptionsDialogWidget::showColour() {
  const WexoRgb& c = model_->color();
  const QColor colour = QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
  well_->setStyleSheet(QString("background-color: %1; border: 1px solid palette(mid);").arg(colour.name()));
}

void WexoChannelOptionsDialogWidget::chooseColour() {
  const WexoRgb& c = model_->color();
  const QColor start = QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
  const QColor chosen = QColorDialog::getColor(start, this, QString::fromStdString(localized_menu_title("Channel Color")));
  if (!chosen.isValid()) return;
  model_->setColor({chosen.redF(), chosen.greenF(), chosen.blueF()});
  showColour();
}

}  // namespace brenlow
