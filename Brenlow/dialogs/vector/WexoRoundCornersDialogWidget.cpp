/*
 * Edits one radius held by a model that is given the preference object. The field stays empty
 * until the first show, when the model is told it appeared and its radius is written out. From
 * then on each commit reads the text, passes a readable number to the model and shows what the
 * model holds.
 */
#include "Brenlow/dialogs/vector/WexoRoundCornersDialogWidget.h"

#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "platform/numbers.h"

namespace brenlow {

WexoRoundCornersDialogWidget::WexoRoundCornersDialogWidget(std::function<void()> onCancel,
                                                           std::function<void(double)> onOK,
                                                           utilities::CRPrefUIObj& pref, QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK), pref) {
  field_ = new QLineEdit();
  field_->setObjectName("wexo.roundcorners.radius");
  connect(field_, &QLineEdit::editingFinished, this, [this] { commit_field(); });
  WexoVectorDialogParts parts;
  parts.heading = "Round Corners";
  parts.width = 320;
  parts.rows = {makeVectorValueRow("Radius:", 60, field_, 70, "pt")};
  parts.texts = {"Rects get a corner radius; straight-edged paths are rounded geometrically."};
  parts.onCancel = [this] { model_.cancel(); };
  parts.onOK = [this] {
    commit_field();
    model_.ok();
  };
  fillWithVectorDialogFrame(this, parts);
}

void WexoRoundCornersDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again; the flag keeps a later one from
  // running appeared() twice.
  if (appeared_) return;
  appeared_ = true;
  model_.appeared();
  show_radius();
}

void WexoRoundCornersDialogWidget::commit_field() {
  bool ok = false;
  // With a decimal comma in the locale "2,5" reads as 2.5; empty text fails and leaves the radius
  // alone.
  double typed = QLocale().toDouble(field_->text().trimmed(), &ok);
  if (ok) model_.setRadius(typed);
  show_radius();
}

void WexoRoundCornersDialogWidget::show_radius() {
  // Zero to two fraction digits, written with the user's decimal point.
  QString text = QString::fromStdString(platform::format_trimmed(model_.radius(), 2));
  text.replace('.', QLocale().decimalPoint());
  // Setting the same text again would still drop the selection and move the cursor to the end.
  if (field_->text() != text) field_->setText(text);
}

}  // namespace brenlow
