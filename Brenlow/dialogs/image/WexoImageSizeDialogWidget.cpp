/*
 * Connects the Image Size controls to a shared model in both directions. User edits call the
 * model's setters, and the model's changed callback runs refresh(), which copies the model's state
 * back into the controls. The Auto popup joins the same loop: its buttons change the model, and
 * refresh() shows or hides it to match showAuto(). The callback is installed once the controls and
 * the popup exist, and the destructor clears it before the popup is deleted.
 */
#include "Brenlow/dialogs/image/WexoImageSizeDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

// The lambdas below capture the raw pointer m instead of the shared_ptr; model_ holds the
// reference that keeps the object alive for them.
WexoImageSizeDialogWidget::WexoImageSizeDialogWidget(std::shared_ptr<WexoImageSizeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoImageSizeDialog* m = model_.get();
  // The helper receives the addresses of current_ and detail_ and fills them in; refresh() writes
  // to both labels without a null check.
  QVBoxLayout* column = sizeDialogColumn(this, 420, &current_, &detail_);

  QVBoxLayout* newColumn = nullptr;
  QWidget* newBox = newSizeBox(this, &newColumn, &new_size_);
  // Builds one label, field and suffix row inside newBox and returns the field, so the caller can
  // keep it for refresh(). The binding is a getter and setter pair of strings, so the text goes to
  // the model as typed.
  auto fieldRow = [&](const char* title, WexoBinding<std::string> binding, const char* suffix) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(rowLabel(title, 96, newBox));
    auto* field = new WexoStdField(title, std::move(binding), 88, newBox);
    row->addWidget(field);
    row->addWidget(secondaryLabel(suffix, newBox));
    row->addStretch(1);
    newColumn->addLayout(row);
    return field;
  };
  width_ = fieldRow("Width:", {[m] { return m->colsText(); }, [m](std::string t) { m->editWidth(t); }}, "px");
  height_ = fieldRow("Height:", {[m] { return m->rowsText(); }, [m](std::string t) { m->editHeight(t); }}, "px");
  auto* printRow = new QHBoxLayout();
  printRow->setSpacing(8);
  printRow->addWidget(rowLabel("Print Size:", 96, newBox));
  print_ = new QLabel(newBox);
  printRow->addWidget(print_);
  unit_ = unitMenu(this, newBox, [m](int index) { m->setUnit(index); });
  printRow->addWidget(unit_);
  printRow->addStretch(1);
  newColumn->addLayout(printRow);
  resolution_ =
      fieldRow("Resolution:", {[m] { return m->dpiText(); }, [m](std::string t) { m->editResolution(t); }}, "ppi");
  constrain_ = new QCheckBox("Constrain Proportions", newBox);
  // toggled also fires on setChecked() from code, which is why refresh() blocks signals around
  // this box and the Resample box.
  connect(constrain_, &QCheckBox::toggled, this, [m](bool on) { m->setConstrain(on); });
  newColumn->addWidget(constrain_);
  column->addWidget(sectionBox(newBox));

  auto* resampleBox = new QWidget(this);
  auto* resampleRow = new QHBoxLayout(resampleBox);
  resampleRow->setContentsMargins(0, 0, 0, 0);
  resampleRow->setSpacing(12);
  resample_ = new QCheckBox("Resample Image", resampleBox);
  connect(resample_, &QCheckBox::toggled, this, [m](bool on) { m->setResample(on); });
  resampleRow->addWidget(resample_);
  interp_ = new QComboBox(resampleBox);
  interp_->setFixedWidth(170);
  interp_->setAccessibleName("Interpolation");
  const auto& items = WexoImageSizeDialog::interpolationItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    interp_->addItem(items[i].title, QVariant::fromValue(static_cast<qlonglong>(items[i].code)));
    // The separator takes index 1, so items[1] lands at combo index 2. Menu positions and list
    // positions therefore differ, and the code stored as item data is what identifies an entry.
    if (i == 0) interp_->insertSeparator(1);
  }
  // activated fires on a user's choice and not on setCurrentIndex(), so refresh() does not loop
  // back through here.
  connect(interp_, &QComboBox::activated, this,
          [this, m](int index) { m->setInterpRaw(interp_->itemData(index).toLongLong()); });
  resampleRow->addWidget(interp_);
  resampleRow->addStretch(1);
  column->addWidget(sectionBox(resampleBox));

  validation_ = new WexoAdjustValidationText(this);
  column->addWidget(validation_);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto_ = new QPushButton("Auto\u2026", this);
  dialogButtonStyle(auto_, 68);
  connect(auto_, &QPushButton::clicked, this, [m] { m->setShowAuto(true); });
  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->ok(); };
  config.onCancelOrReset = [m] { m->cancelOrReset(); };
  footer_ = new WexoAdjustDialogFooterWidget(config, auto_, this);
  column->addWidget(footer_);

  // The popup has to be built before the first refresh(), which fills its field and quality rows
  // as soon as popup_ is set.
  popup_ = buildPopup();
  new WexoOptionKeyTracker(this, [m](bool held) { m->setOptionHeld(held); });
  model_->changed = [this] { refresh(); };
  refresh();
}

// The model is shared and may outlive this widget, so the callback that captures this is cleared
// first. The event filter comes off before the delete, so that a popup closing as it is destroyed
// does not call back into the model.
WexoImageSizeDialogWidget::~WexoImageSizeDialogWidget() {
  model_->changed = nullptr;
  popup_->removeEventFilter(this);
  delete popup_;
}

// Creates the popup hidden and sets screen_ and qualities_ on the way; the caller stores the
// returned frame in popup_. It is a child of this widget, but Qt::Popup makes it a window of its
// own, positioned in global coordinates.
QFrame* WexoImageSizeDialogWidget::buildPopup() {
  WexoImageSizeDialog* m = model_.get();
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setFrameShape(QFrame::StyledPanel);
  popup->setFixedWidth(300);
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addWidget(semiboldLabel("Auto Resolution", popup));
  auto* screenRow = new QHBoxLayout();
  screenRow->setSpacing(8);
  screenRow->addWidget(new QLabel("Screen:", popup));
  screen_ = new WexoStdField("Screen", {[m] { return m->autoLPIText(); }, [m](std::string t) { m->setAutoLPIText(t); }},
                             72, popup);
  screenRow->addWidget(screen_);
  screenRow->addWidget(secondaryLabel("lines/inch", popup));
  screenRow->addStretch(1);
  column->addLayout(screenRow);
  const char* names[3] = {"Draft", "Good", "Best"};
  for (int quality = 0; quality < 3; ++quality) {
    // quality is captured by value, so each row keeps its own number: 0 for Draft, 1 for Good, 2
    // for Best.
    qualities_[quality] = new WexoStdRadioRow(names[quality], false, true, [m, quality] { m->setAutoQuality(quality); },
                                              popup);
    column->addWidget(qualities_[quality]);
  }
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", popup);
  dialogButtonStyle(cancel, 68);
  // Cancel changes the model and leaves hiding the popup to refresh().
  connect(cancel, &QPushButton::clicked, popup, [m] { m->setShowAuto(false); });
  auto* ok = new QPushButton("OK", popup);
  dialogDefaultButtonStyle(ok, 68);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, popup, [m] { m->applyAuto(); });
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  // A click outside closes the popup: the model hears it.
  popup->installEventFilter(this);
  return popup;
}

// When refresh() hides the popup, showAuto() is already false and nothing is sent. If Qt closes
// it, showAuto() is still true and the model is told. The event is passed on, not consumed.
bool WexoImageSizeDialogWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_ && event->type() == QEvent::Hide && model_->showAuto()) model_->setShowAuto(false);
  return QWidget::eventFilter(watched, event);
}

void WexoImageSizeDialogWidget::refresh() {
  current_->setText(QString::fromStdString(model_->currentSizeLine()));
  detail_->setText(QString::fromStdString(model_->currentDetailLine()));
  new_size_->setText(QString::fromStdString(model_->newSizeLine()));
  width_->refresh();
  height_->refresh();
  resolution_->refresh();
  print_->setText(QString::fromStdString(model_->printSizeText()));
  // Without resampling, the pixel size, proportions, interpolation and Auto controls are disabled,
  // while Resolution and the unit menu stay usable.
  const bool resample = model_->resample();
  width_->setEnabled(resample);
  height_->setEnabled(resample);
  constrain_->setEnabled(resample);
  interp_->setEnabled(resample);
  auto_->setEnabled(resample);
  {
    // Each blocker lives in its own scope, so signals are silenced just for that one write.
    // Without it a value coming from the model could be sent straight back to its setter in the
    // middle of a refresh.
    QSignalBlocker quiet(unit_);
    unit_->setCurrentIndex(model_->unit());
  }
  {
    QSignalBlocker quiet(constrain_);
    constrain_->setChecked(model_->constrain());
  }
  {
    QSignalBlocker quiet(resample_);
    resample_->setChecked(resample);
  }
  {
    QSignalBlocker quiet(interp_);
    // The code is wrapped as qlonglong, the type used when the items were added. findData() gives
    // -1 for a code not in the list, which leaves the combo with no selection.
    interp_->setCurrentIndex(interp_->findData(QVariant::fromValue(static_cast<qlonglong>(model_->interpRaw()))));
  }
  validation_->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
  if (popup_) {
    screen_->refresh();
    for (int quality = 0; quality < 3; ++quality) qualities_[quality]->setSelected(model_->autoQuality() == quality);
    // Checking visibility as well means that a refresh while the popup is open neither moves nor
    // reopens it.
    if (model_->showAuto() && !popup_->isVisible()) {
      popup_->adjustSize();
      // Places the popup against the left edge, centred vertically; adjustSize() has to come first
      // because both popup dimensions are used. With a dialog 600 high and a popup 200 high, the
      // top is at 300 - 100 = 200, so it spans 200 to 400.
      popup_->move(mapToGlobal(QPoint(0, height() / 2 - popup_->height() / 2)) - QPoint(popup_->width(), 0));
      popup_->show();
    } else if (!model_->showAuto() && popup_->isVisible()) {
      popup_->hide();
    }
  }
}

}  // namespace brenlow
