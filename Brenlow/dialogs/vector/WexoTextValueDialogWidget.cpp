/*
 * Edits a single number with live preview. Typing sends each readable value to the model, the end
 * of an edit rewrites the text from the model, and OK reads the text a last time before the model
 * finishes.
 */
#include "Brenlow/dialogs/vector/WexoTextValueDialogWidget.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

#include "Brenlow/dialogs/vector/type_dialog_fields.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoTextValueDialogWidget::WexoTextValueDialogWidget(std::string title, std::string unit,
                                                     std::function<void(double)> onPreview,
                                                     std::function<void()> onCancel, std::function<void(double)> onOK,
                                                     double start, QWidget* parent)
    : QWidget(parent),
      model_(std::move(title), std::move(unit), std::move(onPreview), std::move(onCancel), std::move(onOK), start) {
  field_ = new QLineEdit();
  field_->setObjectName("wexo.textvalue.value");
  showLocalNumber(field_, model_.valueText());
  // textEdited fires for the user's typing but not for setText, so the tidying below does not come
  // back here as a new value. Text that does not read leaves the last good value in place.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    if (std::optional<double> value = readLocalNumber(typed)) model_.setValue(*value);
  });
  connect(field_, &QLineEdit::editingFinished, this, [this] { showLocalNumber(field_, model_.valueText()); });
  WexoVectorDialogParts parts;
  parts.heading = model_.title();
  parts.width = 300;
  parts.rows = {makeVectorValueRow("Value:", 60, field_, 80, utilities::localized(model_.unit()))};
  parts.onCancel = [this] { model_.cancel(); };
  parts.onOK = [this] {
    // Covers text set by code, which textEdited does not report.
    if (std::optional<double> value = readLocalNumber(field_->text())) model_.setValue(*value);
    model_.ok();
  };
  fillWithVectorDialogFrame(this, parts);
}

}  // namespace brenlow
