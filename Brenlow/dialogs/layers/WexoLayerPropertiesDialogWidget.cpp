/*
 * Builds a form for a layer's name, label colour, blend mode and opacity, and binds it to a shared
 * model. User edits go straight to model setters, and refresh() brings the model's state back into
 * the controls, including whether OK can be pressed. It runs after name and opacity edits, at the
 * end of construction, and when the model calls its changed callback. The opacity slider also
 * updates the text field directly, so the two agree during a drag.
 */
#include "Brenlow/dialogs/layers/WexoLayerPropertiesDialogWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"

namespace brenlow {

namespace {

// The 12 × 12 rounded swatch of a label colour; none for "None".
QIcon label_swatch(const WexoLayerLabelColor& colour) {
  // A new pixmap has undefined content, so it is cleared first. With an empty hex it stays
  // transparent but keeps its size, so the name beside it still lines up with the others.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  if (!colour.hex.empty()) {
    // The painter lives in this inner block so that it has finished with the pixmap before the
    // icon is made from it.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 12, 12), 2, 2);
    p.fillPath(path, QColor(QString::fromStdString(colour.hex)));
  }
  return QIcon(pixmap);
}

}  // namespace

WexoLayerPropertiesDialogWidget::WexoLayerPropertiesDialogWidget(std::shared_ptr<WexoLayerPropertiesDialog> model,
                                                                 QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoLayerPropertiesDialog* m = model_.get();
  setFixedWidth(410);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  auto* name_row = new QHBoxLayout();
  name_row->setSpacing(6);
  name_row->addWidget(rowLabel("Name:", 70, this));
  name_ = new QLineEdit(QString::fromStdString(m->name()), this);
  name_->setObjectName("wexo.layer.props.name");
  name_->setFixedWidth(220);
  // textEdited reports typing but not setText(), so the refresh() in this handler cannot start a
  // loop. Going through refresh() on each edit lets the OK button follow the name as it is typed.
  connect(name_, &QLineEdit::textEdited, this, [this, m](const QString& text) {
    m->setName(text.toStdString());
    refresh();
  });
  name_row->addWidget(name_);
  name_row->addStretch(1);
  column->addLayout(name_row);

  if (m->note) {
    auto* note_row = new QHBoxLayout();
    // 76 is the 70-pixel label plus the 6-pixel spacing of the neighbouring rows, so the note
    // starts under the name field.
    note_row->addSpacing(76);
    QLabel* note = secondaryLabel(QString::fromStdString(*m->note), this);
    note->setObjectName("wexo.layer.props.note");
    note_row->addWidget(note);
    note_row->addStretch(1);
    column->addLayout(note_row);
  }

  auto* colour_row = new QHBoxLayout();
  colour_row->setSpacing(6);
  colour_row->addWidget(rowLabel("Color:", 70, this));
  label_ = new QComboBox(this);
  label_->setFixedWidth(140);
  // The name is stored twice, as visible text and as item data. The handler below and refresh()
  // use the data, so the shown text could change without breaking the link to the model.
  for (const WexoLayerLabelColor& colour : WexoLayerLabelColor::all())
    label_->addItem(label_swatch(colour), QString::fromStdString(colour.name), QString::fromStdString(colour.name));
  connect(label_, &QComboBox::activated, this, [this, m](int index) {
    m->setLabel(label_->itemData(index).toString().toStdString());
  });
  colour_row->addWidget(label_);
  colour_row->addStretch(1);
  column->addLayout(colour_row);

  auto* mode_row = new QHBoxLayout();
  mode_row->setSpacing(6);
  mode_row->addWidget(rowLabel("Mode:", 70, this));
  WexoBlendModePopup::Config mode;
  mode.selection = {[m] { return m->blendKey(); }, [m](std::string key) { m->setBlendKey(std::move(key)); }};
  mode.isGroup = m->isGroup;
  mode.photoshopModes = true;
  mode.width = 140;
  mode.size = WexoControlSize::small;
  mode_ = new WexoBlendModePopupWidget(mode, this);
  mode_row->addWidget(mode_);
  mode_row->addSpacing(8);
  mode_row->addWidget(new QLabel("Opacity:", this));
  opacity_ = new QLineEdit(this);
  opacity_->setFixedWidth(40);
  opacity_->setAlignment(Qt::AlignRight);
  connect(opacity_, &QLineEdit::editingFinished, this, [this, m] {
    m->setOpacityText(opacity_->text().toStdString());
    refresh();
  });
  mode_row->addWidget(opacity_);
  mode_row->addWidget(new QLabel("%", this));
  mode_row->addStretch(1);
  column->addLayout(mode_row);

  auto* slider_row = new QHBoxLayout();
  slider_row->addSpacing(76);
  WexoSlider::Config slider;
  // The setter writes the field itself, so the number follows the drag without relying on the
  // model to call changed. It reads the text back from the model rather than formatting v, which
  // keeps it identical to what refresh() shows.
  slider.value = {[m] { return m->opacity(); }, [this, m](double v) {
                    m->setOpacity(v);
                    opacity_->setText(QString::fromStdString(m->opacityText()));
                  }};
  slider.lower = 0;
  slider.upper = 100;
  slider.step = 1;
  slider.updatesBindingDuringDrag = true;
  slider.showsTicks = true;
  slider_ = new WexoSliderWidget(slider, this);
  slider_->setFixedWidth(220);
  slider_row->addWidget(slider_);
  slider_row->addStretch(1);
  column->addLayout(slider_row);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", this);
  dialogButtonStyle(cancel, 68);
  connect(cancel, &QPushButton::clicked, this, [m] { m->cancel(); });
  ok_ = new QPushButton("OK", this);
  dialogDefaultButtonStyle(ok_, 68);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [m] { m->commit(); });
  buttons->addWidget(cancel);
  buttons->addWidget(ok_);
  column->addLayout(buttons);

  // Set after the last control exists, since refresh() uses ok_, the one created last.
  model_->changed = [this] { refresh(); };
  refresh();
}

// The callback captures this while the model is shared and may live on, so it is cleared here.
WexoLayerPropertiesDialogWidget::~WexoLayerPropertiesDialogWidget() { model_->changed = nullptr; }

void WexoLayerPropertiesDialogWidget::refresh() {
  // setText() moves the cursor to the end. Skipping it when the text already matches lets the user
  // type in the middle of a name while each keystroke calls refresh().
  if (name_->text().toStdString() != model_->name()) name_->setText(QString::fromStdString(model_->name()));
  // findData() returns -1 for a label that is not in the list; max() turns that into 0, so the
  // first entry is shown instead of an empty box.
  label_->setCurrentIndex(std::max(0, label_->findData(QString::fromStdString(model_->label()))));
  mode_->refresh();
  opacity_->setText(QString::fromStdString(model_->opacityText()));
  slider_->update();
  ok_->setEnabled(model_->okEnabled());
}

}  // namespace brenlow
