/*
 * Builds the controls for a filter's parameters and keeps them in step with a shared model. User
 * input goes from a control's signal into the model, and refresh() then runs the stored
 * refreshers, which copy the model's values back into the controls. The refreshers block signals
 * while they write, so showing a value does not count as an edit. Sliders and number fields also
 * ask the model for a preview once a value is committed. The buttons hand their work to the model,
 * and Alt switches Cancel to Reset.
 */
#include "Brenlow/dialogs/WexoFilterParamDialogWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterParam;

constexpr int kRestMs = 250;  // a slider reports once it has rested this long
constexpr int kLabelWidth = 104;

int kind_of(const FilterParam& param) { return static_cast<int>(param.kind); }

}  // namespace

// Each row adds its controls, its signal handlers and a refresher that captures them. The handlers
// copy the FilterParam, so they do not depend on the loop variable. The refresh() at the end fills
// in the first values and needs validation_, so it must stay after that label is created.
WexoFilterParamDialogWidget::WexoFilterParamDialogWidget(std::shared_ptr<WexoFilterParamDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  const photodoc::filters::FilterSpec& spec = model_->config().spec;
  auto* root = new QVBoxLayout(this);
  root->setSpacing(14);
  dialogSurface(this, root, WexoFilterParamDialog::contentWidth(spec), 20);
  // The label column widens for a label longer than it, which a right-aligned
  // fixed column would otherwise cut at its start ("duce Color Noise:").
  int labelWidth = kLabelWidth;
  for (const FilterParam& param : spec.params) {
    labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromStdString(param.label + ":")) + 4);
  }
  // The bar gets the default values as a payload and reaches the current ones through callbacks.
  // Applying a preset changes the model alone, so the refresh() after it is what brings the
  // controls up to date.
  presetBar_ = new WexoControlPresetBarWidget(
      {"filter." + spec.id,
       WexoFilterParamDialog::presetPayload(WexoFilterParamDialog::defaultValues(spec)),
       [this] { return model_->capturePreset(); },
       [this](const WexoPresetValues& payload) {
         model_->applyPreset(payload);
         refresh();
       },
       WexoPresetBarVariant::system,
       WexoControlSize::regular,
       labelWidth,
       model_->builtInPresets()},
      this);
  root->addWidget(presetBar_);
  auto* params = new QVBoxLayout();
  params->setSpacing(10);
  root->addLayout(params);

  for (const FilterParam& param : spec.params) {
    const int kind = kind_of(param);
    if (kind == WexoFilterParamDialog::kKindFlag) {
      auto* box = new QCheckBox(QString::fromStdString(param.label), this);
      QObject::connect(box, &QCheckBox::toggled, this, [this, param](bool on) {
        model_->setNumber(on ? 1 : 0, param);
        refresh();
      });
      refreshers_.push_back([this, box, param] {
        // Without the blocker, setChecked() would emit toggled, and the handler would write to the
        // model and call refresh() again.
        QSignalBlocker block(box);
        box->setChecked(model_->number(param) >= 0.5);
      });
      params->addWidget(box);
    } else if (kind == WexoFilterParamDialog::kKindChoice && param.choices.size() >= 5) {
      // Five or more choices get a combo box, and shorter lists fall to the radio buttons below.
      // In both, the value stored in the model is the position of the choice in param.choices.
      auto* row = new QHBoxLayout();
      auto* label = new QLabel(QString::fromStdString(param.label + ":"), this);
      label->setFixedWidth(labelWidth);
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      auto* combo = new QComboBox(this);
      combo->setAccessibleName(QString::fromStdString(param.label));
      for (const std::string& choice : param.choices) combo->addItem(QString::fromStdString(choice));
      QObject::connect(combo, &QComboBox::activated, this, [this, param](int index) {
        model_->setNumber(index, param);
        refresh();
      });
      refreshers_.push_back([this, combo, param] {
        QSignalBlocker block(combo);
        // The model keeps the choice as a number, so it is rounded to the nearest index: 1.6
        // selects item 2.
        combo->setCurrentIndex(static_cast<int>(std::lround(model_->number(param))));
      });
      row->addWidget(label);
      row->addWidget(combo);
      row->addStretch();
      params->addLayout(row);
    } else if (kind == WexoFilterParamDialog::kKindChoice) {
      params->addWidget(new QLabel(QString::fromStdString(param.label + ":"), this));
      auto* group = new QButtonGroup(this);
      for (std::size_t i = 0; i < param.choices.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(param.choices[i]), this);
        radio->setContentsMargins(12, 0, 0, 0);
        // The button's id is its choice index, which idClicked reports and the refresher looks up
        // again.
        group->addButton(radio, static_cast<int>(i));
        params->addWidget(radio);
      }
      QObject::connect(group, &QButtonGroup::idClicked, this, [this, param](int index) {
        model_->setNumber(index, param);
        refresh();
      });
      refreshers_.push_back([this, group, param] {
        QSignalBlocker block(group);
        // button() returns null for an id that is not in the group, and the current selection then
        // stays as it is.
        if (QAbstractButton* button = group->button(static_cast<int>(std::lround(model_->number(param)))))
          button->setChecked(true);
      });
    } else if (kind == WexoFilterParamDialog::kKindKernel3 || kind == WexoFilterParamDialog::kKindKernel5) {
      params->addWidget(new QLabel(QString::fromStdString(param.label + ":"), this));
      auto* grid = new QGridLayout();
      grid->setSpacing(4);
      grid->setContentsMargins(12, 0, 0, 0);
      for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
          auto* cell = new QLineEdit(this);
          cell->setFixedWidth(46);
          cell->setAccessibleName(QString("k%1%2").arg(r).arg(c));
          // Cells are numbered row by row, so row 2, column 3 is index 13. The model is addressed
          // by this index, not by the parameter.
          const std::size_t index = static_cast<std::size_t>(r * 5 + c);
          // textEdited reports typing but not setText(). The handler avoids refresh(), which would
          // replace the text being typed and move the cursor to its end.
          QObject::connect(cell, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            model_->setKernelCellText(text.toStdString(), index);
            validation_->setText(QString::fromStdString(model_->validationMessage().value_or("")));
          });
          refreshers_.push_back([this, cell, index] {
            QSignalBlocker block(cell);
            cell->setText(QString::fromStdString(model_->kernelCellText(index)));
          });
          grid->addWidget(cell, r, c);
        }
      }
      params->addLayout(grid);
    } else {
      // Numbers, integers and angles: a field and a slider on one value.
      const bool real = kind == WexoFilterParamDialog::kKindReal;
      // QSlider holds integers, so real values are counted in tenths: 2.5 sits at 25 and is
      // divided by 10 on the way back. Integers and angles use 1.
      const double scale = real ? 10.0 : 1.0;
      auto* row = new QHBoxLayout();
      row->setSpacing(8);
      auto* label = new QLabel(QString::fromStdString(param.label + ":"), this);
      label->setFixedWidth(labelWidth);
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      auto* field = new QDoubleSpinBox(this);
      field->setAccessibleName(QString::fromStdString(param.label));
      field->setDecimals(real ? 1 : 0);
      // Taking the larger bound keeps the range valid when a record's max lies below its min.
      field->setRange(param.min, std::max(param.max, param.min));
      field->setSingleStep(real ? 0.1 : 1);
      field->setFixedWidth(64);
      field->setButtonSymbols(QAbstractSpinBox::NoButtons);
      // With tracking off, a typed number is reported on Return or when focus leaves, not at each
      // keystroke. Typing 120 does not commit 1 and 12 on the way.
      field->setKeyboardTracking(false);
      std::string unit = kind == WexoFilterParamDialog::kKindAngle ? "\u00B0" : param.unit;
      auto* unitLabel = new QLabel(QString::fromStdString(unit), this);
      unitLabel->setMinimumWidth(34);
      auto* slider = new QSlider(Qt::Horizontal, this);
      // The slider covers at most -4000 to 4000, while the field takes the full range. For a
      // parameter that goes up to 10000, a value of 5000 leaves the slider at its 4000 end, and
      // since the refresher blocks signals, the model keeps 5000.
      double low = std::max(param.min, -4000.0), high = std::min(param.max, 4000.0);
      // The span is kept at 1 or more, so the slider has somewhere to move even when both bounds
      // are equal.
      if (high < low + 1) high = low + 1;
      slider->setRange(static_cast<int>(std::lround(low * scale)), static_cast<int>(std::lround(high * scale)));
      slider->setFixedWidth(200);
      auto* rest = new QTimer(this);
      rest->setSingleShot(true);
      rest->setInterval(kRestMs);
      QObject::connect(field, &QDoubleSpinBox::valueChanged, this, [this, param](double value) {
        // The model decides what it stores, so the value is read before and after the commit, and
        // a preview is requested when the stored number really changed.
        double before = model_->number(param);
        model_->commitNumber(value, param);
        if (model_->number(param) != before) model_->previewIfEnabled();
        refresh();
      });
      // The field follows the drag at once, with its signals blocked so that it does not commit.
      // Each move restarts the single-shot timer: moves at 0, 100 and 200 ms lead to one commit at
      // about 450 ms.
      QObject::connect(slider, &QSlider::valueChanged, this, [field, scale, rest](int value) {
        QSignalBlocker block(field);
        field->setValue(value / scale);
        rest->start();
      });
      QObject::connect(rest, &QTimer::timeout, this, [this, param, slider, scale] {
        // The value is read from the slider when the timer fires, so it is the resting position
        // and not the one that started the timer.
        model_->commitNumber(slider->value() / scale, param);
        model_->previewIfEnabled();
        refresh();
      });
      // Both controls need a blocker. An unblocked field would commit the value again, and an
      // unblocked slider would start the rest timer and bring on a needless preview.
      refreshers_.push_back([this, field, slider, param, scale] {
        QSignalBlocker blockField(field);
        QSignalBlocker blockSlider(slider);
        field->setValue(model_->number(param));
        slider->setValue(static_cast<int>(std::lround(model_->number(param) * scale)));
      });
      row->addWidget(label);
      row->addWidget(field);
      row->addWidget(unitLabel);
      row->addWidget(slider);
      row->addStretch();
      params->addLayout(row);
    }
  }

  validation_ = new QLabel(this);
  validation_->setStyleSheet("color: #c0392b;");
  validation_->setWordWrap(true);
  root->addWidget(validation_);

  auto* footer = new QHBoxLayout();
  footer->setSpacing(6);
  if (model_->config().showsDepthMap) {
    footer->addWidget(new QLabel("Depth Map:", this));
    auto* masks = new QComboBox(this);
    masks->setAccessibleName("Depth Map");
    // Items are added in the order of maskOptions(), and the model's mask selection is the index
    // in that list.
    for (const auto& option : model_->maskOptions()) masks->addItem(QString::fromStdString(option.title));
    masks->setEnabled(!model_->config().depthChannels.empty());
    masks->setToolTip(model_->config().depthChannels.empty()
                          ? QString::fromUtf8("This document has no alpha channels. Filter \u25B8 AI \u25B8 Depth Map\u2026 makes one.")
                          : "Apply the filter through an alpha channel: white = full effect, black = untouched.");
    QObject::connect(masks, &QComboBox::activated, this, [this](int index) { model_->setMaskSelection(index); });
    refreshers_.push_back([this, masks] {
      QSignalBlocker block(masks);
      masks->setCurrentIndex(model_->maskSelection());
    });
    footer->addWidget(masks);
  }
  if (spec.has_preview) {
    preview_ = new QCheckBox("Preview", this);
    // The box is set before its signal is connected, so the initial state is not reported to the
    // model as a change. It has no refresher, so refresh() leaves it alone.
    preview_->setChecked(model_->previewEnabled());
    QObject::connect(preview_, &QCheckBox::toggled, this, [this](bool on) { model_->setPreviewEnabled(on); });
    footer->addWidget(preview_);
  }
  footer->addStretch();
  if (WexoFilterParamDialog::hasKernel(spec)) {
    auto* load = new QPushButton(QString::fromUtf8("Load\u2026"), this);
    auto* save = new QPushButton(QString::fromUtf8("Save\u2026"), this);
    dialogButtonStyle(load, 68);
    dialogButtonStyle(save, 68);
    QObject::connect(load, &QPushButton::clicked, this, [this] {
      QString path = QFileDialog::getOpenFileName(this, "Load Kernel", QString(), "Text (*.txt);;All Files (*)");
      // An empty path means the file dialog was cancelled, and the current kernel stays.
      if (path.isEmpty()) return;
      model_->loadKernelFile(path.toStdString());
      // Loading changes the model, and refresh() then updates the cells and the validation line
      // together.
      refresh();
    });
    QObject::connect(save, &QPushButton::clicked, this, [this] {
      QString path = QFileDialog::getSaveFileName(this, "Save Kernel", "Custom.txt", "Text (*.txt)");
      if (!path.isEmpty()) model_->saveKernelFile(path.toStdString());
    });
    footer->addWidget(load);
    footer->addWidget(save);
  }
  cancel_ = new QPushButton("Cancel", this);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
    // Alt is read again at the click, because its press or release may have gone to another widget
    // that had the focus. The flag is copied before cancelOrReset(), so the choice to refresh does
    // not depend on the state that call leaves behind. A plain cancel skips the refresh.
    model_->setOptionHeld(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
    bool reset = model_->optionHeld();
    model_->cancelOrReset();
    if (reset) refresh();
  });
  QObject::connect(ok_, &QPushButton::clicked, this, [this] { model_->confirm(); });
  footer->addWidget(cancel_);
  footer->addWidget(ok_);
  root->addLayout(footer);
  // The widget takes focus by Tab or click so that Alt and Return can reach its key handlers.
  setFocusPolicy(Qt::StrongFocus);
  refresh();
}

// Runs the refreshers in the order the controls were built, then shows the validation line if the
// model has a message and hides it otherwise. It does not change the model through the controls'
// handlers, so handlers can call it after any edit.
void WexoFilterParamDialogWidget::refresh() {
  for (const auto& refresher : refreshers_) refresher();
  validation_->setText(QString::fromStdString(model_->validationMessage().value_or("")));
  validation_->setVisible(model_->validationMessage().has_value());
}

// shown_ limits this to the first showing, so hiding and showing again does not repeat it. The
// zero timer puts the call off until control is back in the event loop, and with this as its
// context it is dropped if the widget is destroyed first.
void WexoFilterParamDialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The first showing previews the starting values.
  QTimer::singleShot(0, this, [this] { model_->appeared(); });
}

// The model must learn the Alt state first, because the button's text is read back from it.
void WexoFilterParamDialogWidget::setAltHeld(bool held) {
  model_->setOptionHeld(held);
  cancel_->setText(QString::fromStdString(model_->cancelTitle()));
}

// Alt is passed on to the base class after the title changes, while Return and Enter stop here.
// click() does nothing while the OK button is disabled.
void WexoFilterParamDialogWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Alt) setAltHeld(true);
  // Return in a value field (which passes it on once it has taken the
  // typed value) is OK; no dialog default button exists in this host.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ok_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WexoFilterParamDialogWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Alt) setAltHeld(false);
  QWidget::keyReleaseEvent(event);
}

}  // namespace brenlow
