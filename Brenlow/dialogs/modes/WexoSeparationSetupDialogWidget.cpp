/*
 * Shows the separation settings as two boxed groups of text fields whose contents live in the
 * model. Each field is given a getter and a setter on the model, so the widget holds no copy of
 * the values. The model's changed callback runs refresh, which shows the validation message and
 * makes the fields read their text again.
 */
#include "Brenlow/dialogs/modes/WexoSeparationSetupDialogWidget.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/settings/separation_settings.h"

namespace brenlow {

WexoSeparationSetupDialogWidget::WexoSeparationSetupDialogWidget(std::shared_ptr<WexoSeparationSetupDialog> model,
                                                                 QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The lambdas below capture this raw pointer; model_ holds the shared ownership that keeps it
  // valid while the widget exists.
  WexoSeparationSetupDialog* m = model_.get();
  frame_ = beginModeDialog(this, 460);

  auto* black = new QWidget(this);
  auto* black_rows = new QVBoxLayout(black);
  black_rows->setContentsMargins(0, 0, 0, 0);
  black_rows->setSpacing(10);
  black_rows->addWidget(semiboldLabel("Black Generation", black));
  black_rows->addWidget(makeModeFieldRow(
      "Gamma:", {[m] { return m->gammaText(); }, [m](std::string t) { m->setGammaText(t); }}, "(1.00\u20132.20)", 104));
  black_rows->addWidget(makeModeFieldRow("Total Ink Limit:",
                                         {[m] { return m->inkMaxText(); }, [m](std::string t) { m->setInkMaxText(t); }},
                                         "% (200\u2013400, 0 = none)", 104));
  black_rows->addWidget(makeModeFieldRow(
      "UCA Amount:", {[m] { return m->ucaText(); }, [m](std::string t) { m->setUcaText(t); }}, "% (0\u2013100)", 104));
  frame_.column->addWidget(sectionBox(black));

  auto* inks = new QWidget(this);
  auto* ink_rows = new QVBoxLayout(inks);
  ink_rows->setContentsMargins(0, 0, 0, 0);
  ink_rows->setSpacing(6);
  ink_rows->addWidget(semiboldLabel("Ink Densities", inks));
  // The row index is also the model's index for the ink, so inkTexts and setInkText must keep the
  // order of separationInks.
  for (std::size_t i = 0; i < separationInks().size(); ++i)
    ink_rows->addWidget(makeModeFieldRow(std::string(separationInks()[i].name) + ":",
                                         {[m, i] { return m->inkTexts()[i]; }, [m, i](std::string t) { m->setInkText(i, t); }},
                                         "%", 104));
  frame_.column->addWidget(sectionBox(inks));

  auto* reset = new QPushButton("Reset to Defaults", this);
  reset->setMinimumWidth(68);
  connect(reset, &QPushButton::clicked, this, [m] { m->resetToDefaults(); });
  endModeDialog(this, frame_, true, "OK", [m] { m->commit(); }, [m] { m->cancel(); }, reset);
  // The callback and the first refresh come after endModeDialog, because refresh uses the
  // validation line made there.
  model_->changed = [this] { refresh(); };
  refresh();
}

// Clears the callback that captures this, as other owners may keep the model after the widget is
// gone.
WexoSeparationSetupDialogWidget::~WexoSeparationSetupDialogWidget() { model_->changed = nullptr; }

void WexoSeparationSetupDialogWidget::refresh() {
  frame_.validation->setMessage(model_->validation());
  refreshModeDialogFields(this);
  adjustSize();
}

}  // namespace brenlow
