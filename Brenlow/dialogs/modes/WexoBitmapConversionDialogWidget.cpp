/*
 * Builds the controls for a conversion to Bitmap and ties them to a shared model through small
 * getter and setter lambdas, so the widget keeps no values of its own. User edits go straight to
 * the model. When the model calls its changed callback, refresh() shows the method, shape, field
 * texts and validation message again. That callback is attached after the controls exist and
 * cleared in the destructor.
 */
#include "Brenlow/dialogs/modes/WexoBitmapConversionDialogWidget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

WexoBitmapConversionDialogWidget::WexoBitmapConversionDialogWidget(std::shared_ptr<WexoBitmapConversionDialog> model,
                                                                   QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The lambdas below hold this raw pointer; model_ shares ownership and keeps the object alive
  // while the dialog is in use.
  WexoBitmapConversionDialog* m = model_.get();
  frame_ = beginModeDialog(this, 420);

  auto* resolution = new QWidget(this);
  auto* rows = new QVBoxLayout(resolution);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  rows->addWidget(semiboldLabel("Resolution", resolution));
  rows->addWidget(makeModeFieldRow("Input:", {[m] { return m->inputText(); }, [m](std::string t) { m->setInputText(t); }},
                                   "(pixels/inch)", 104));
  rows->addWidget(makeModeFieldRow("Output:",
                                   {[m] { return m->outputText(); }, [m](std::string t) { m->setOutputText(t); }},
                                   "(pixels/inch)", 104));
  frame_.column->addWidget(sectionBox(resolution));

  auto* method = new QWidget(this);
  auto* choices = new QVBoxLayout(method);
  choices->setContentsMargins(0, 0, 0, 0);
  choices->setSpacing(6);
  choices->addWidget(semiboldLabel("Method", method));
  const auto& titles = WexoBitmapConversionDialog::methodTitles();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // A row's position is also its method value, and refresh() relies on this when it compares the
    // index with model_->method(). Whether a row is enabled is asked once, here; refresh() does
    // not ask again.
    const auto value = static_cast<std::int64_t>(i);
    auto* row = new WexoStdRadioRow(titles[i], m->method() == value, m->methodEnabled(value),
                                    [m, value] { m->setMethod(value); }, method);
    methods_.push_back(row);
    choices->addWidget(row);
  }
  // One container holds the halftone controls so that refresh() can show or hide them with a
  // single call.
  screen_ = new QWidget(method);
  auto* screen = new QVBoxLayout(screen_);
  screen->setContentsMargins(0, 4, 0, 0);
  screen->setSpacing(6);
  auto* divider = new QFrame(screen_);
  divider->setFrameShape(QFrame::HLine);
  screen->addWidget(divider);
  screen->addWidget(makeModeFieldRow("Frequency:",
                                     {[m] { return m->frequencyText(); }, [m](std::string t) { m->setFrequencyText(t); }},
                                     "(lines/inch)", 84));
  screen->addWidget(makeModeFieldRow("Angle:",
                                     {[m] { return m->angleText(); }, [m](std::string t) { m->setAngleText(t); }},
                                     "(degrees)", 84));
  auto* shape_row = new QHBoxLayout();
  shape_row->setSpacing(8);
  shape_row->addWidget(rowLabel("Shape:", 84, screen_));
  shape_ = new QComboBox(screen_);
  shape_->setFixedWidth(140);
  for (const char* shape : WexoBitmapConversionDialog::shapeTitles()) shape_->addItem(shape);
  // activated fires only for a user's choice, so setCurrentIndex in refresh() does not come back
  // here as an edit.
  connect(shape_, &QComboBox::activated, this, [m](int index) { m->setShape(index); });
  shape_row->addWidget(shape_);
  shape_row->addStretch(1);
  screen->addLayout(shape_row);
  choices->addWidget(screen_);
  frame_.column->addWidget(sectionBox(method));

  endModeDialog(this, frame_, true, "OK", [m] { m->ok(); }, [m] { m->cancel(); });
  // Attached this late because refresh() uses methods_, screen_ and shape_, which are empty or
  // null until the code above has run.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and may outlive the widget, so the callback that captured this has to go
// first.
WexoBitmapConversionDialogWidget::~WexoBitmapConversionDialogWidget() { model_->changed = nullptr; }

void WexoBitmapConversionDialogWidget::refresh() {
  for (std::size_t i = 0; i < methods_.size(); ++i) methods_[i]->setSelected(model_->method() == static_cast<std::int64_t>(i));
  screen_->setVisible(model_->method() == WexoBitmapConversionDialog::kHalftoneScreen);
  shape_->setCurrentIndex(static_cast<int>(model_->shape()));
  frame_.validation->setMessage(model_->validation());
  refreshModeDialogFields(this);
  // Comes last because hiding screen_ or changing the message alters the height the dialog needs.
  adjustSize();
}

}  // namespace brenlow
