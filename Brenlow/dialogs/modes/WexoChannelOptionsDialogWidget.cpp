/*
 * Edits a channel's name, colour and opacity, sending each change to the shared model as it is
 * made. The values travel one way after construction: no changed callback is attached, so a later
 * change in the model does not reach the name entry or the colour well. OK and Cancel are passed
 * to the model, which decides what becomes of the edits.
 */
#include "Brenlow/dialogs/modes/WexoChannelOptionsDialogWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoAppColorWell.h"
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
  // textEdited reports typing but not setText, so only the user's own edits reach the model.
  connect(name, &QLineEdit::textEdited, this, [m](const QString& text) { m->setName(text.toStdString()); });
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Name:"), {name}, 84));

  well_ = new WexoAppColorWell(QString::fromStdString(localized_menu_title("Channel Color")),
                               "wexo.channelopts.colorwell");
  well_->onColorChanged = [this](const WexoColorValue& c) { model_->setColor({c.r, c.g, c.b}); };
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Color:"), {well_}, 84));

  auto* opacity = new WexoStdField(localized_menu_title("Opacity"),
                                   {[m] { return m->opacityText(); }, [m](std::string t) { m->setOpacityText(t); }}, 64);
  opacity->setPlaceholderText(QString::fromStdString(localized_menu_title("Opacity")));
  auto* percent = new QLabel("%");
  percent->setForegroundRole(QPalette::PlaceholderText);
  frame_.column->addWidget(makeLabelledRow(localized_menu_title("Opacity:"), {opacity, percent}, 84));

  endModeDialog(this, frame_, false, localized_menu_title("OK"), [m] { m->ok(); }, [m] { m->cancel(); });
  // Needs well_, so it runs after the well has been created; this is the only place the well is
  // filled from the model.
  showColour();
}

// Copies the three components across because the model's WexoRgb and the well's WexoColorValue are
// separate types.
void WexoChannelOptionsDialogWidget::showColour() {
  const WexoRgb& c = model_->color();
  well_->setColor({c.r, c.g, c.b});
}

}  // namespace brenlow
