/*
 * Lets the user choose the background that transparency is flattened against: a listed one or a
 * typed hex colour. Choices and keystrokes go straight into model_, and after each of them
 * show_state() brings the field, the swatch and the refusal text in line with it. OK takes the
 * same path, so a refusal by the model shows up without closing code here.
 */
#include "Brenlow/dialogs/vector/WexoFlattenTransparencyDialogWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoFlattenTransparencyDialogWidget::WexoFlattenTransparencyDialogWidget(std::function<void()> onCancel,
                                                                         std::function<void(std::string)> onOK,
                                                                         QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK)) {
  // The titles keep the order of backgrounds(), so the index the choice row hands back picks the
  // matching entry.
  std::vector<std::string> titles;
  for (const auto& row : WexoFlattenTransparencyDialog::backgrounds()) titles.emplace_back(row.title);
  // The handler ends in show_state(), which needs field_, swatch_ and refusal_. They are made
  // further down, so it must not run before then.
  QWidget* against = makeVectorChoiceRow("Flatten against:", titles, 0, [this](int i) {
    model_.setBackground(WexoFlattenTransparencyDialog::backgrounds()[static_cast<std::size_t>(i)].background);
    show_state();
  });
  auto* custom = new QWidget();
  auto* row = new QHBoxLayout(custom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(makeVectorIndent());
  field_ = new QLineEdit(QString::fromStdString(model_.customHex()));
  field_->setObjectName("wexo.flatten.hex");
  field_->setPlaceholderText("#RRGGBB");
  field_->setFixedWidth(100);
  // The swatch follows every keystroke, not only a committed text.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setCustomHex(text.toStdString());
    show_state();
  });
  row->addWidget(field_);
  swatch_ = makeVectorSwatch();
  row->addWidget(swatch_);
  row->addStretch(1);
  refusal_ = new QLabel();
  refusal_->setObjectName("wexo.flatten.refusal");
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet("color: #C0392B;");
  WexoVectorDialogParts parts;
  parts.heading = "Flatten Transparency";
  parts.width = 360;
  parts.rows = {against, custom, refusal_, makeVectorDivider()};
  parts.texts = {
      "Each translucent fill and stroke is replaced by the colour it already shows over that background, and its "
      "opacity goes back to 100%. Gradients, patterns and placed images keep their transparency — use Object ▸ "
      "Rasterize… for those."};
  parts.onCancel = [this] { model_.cancel(); };
  // show_state() runs after ok() to show a refusal, so the widget must still exist when ok()
  // returns.
  parts.onOK = [this] {
    model_.ok();
    show_state();
  };
  fillWithVectorDialogFrame(this, parts);
  show_state();
}

// The one place that turns model state into widget state. With no refusal the label is emptied and
// hidden, so it takes no room in the layout.
void WexoFlattenTransparencyDialogWidget::show_state() {
  field_->setEnabled(model_.customFieldEnabled());
  setVectorSwatchColour(swatch_, model_.swatchColour());
  const auto& refusal = model_.refusal();
  refusal_->setText(refusal ? QString::fromStdString(utilities::localized(*refusal)) : QString());
  refusal_->setVisible(refusal.has_value());
  // Comes after setEnabled() above, since a disabled field cannot take the focus.
  if (refusal) field_->setFocus();
}

}  // namespace brenlow
