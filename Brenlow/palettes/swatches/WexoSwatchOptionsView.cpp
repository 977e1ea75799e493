/*
 * Lays out a name field, a CMYK checkbox and a colour picker in one column, and adapts the
 * picker's callbacks to the caller's. Cancel and colour changes pass straight through. The
 * picker's OK is joined with the name and the checkbox state, both read at that moment, so edits
 * made until then count.
 */
#include "Brenlow/palettes/swatches/WexoSwatchOptionsView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-controller/swatch_options_handlers.h"

namespace brenlow {

WexoSwatchOptionsView::WexoSwatchOptionsView(WexoSwatch swatch, std::function<void()> onCancel,
                                             std::function<void(const std::string&)> onPreview, OK onOK,
                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName("WexoSwatchOptionsView");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* nameRow = new QHBoxLayout();
  nameRow->setContentsMargins(16, 14, 16, 0);
  nameRow->setSpacing(8);
  auto* label = new QLabel("Swatch Name:", this);
  QFont twelve = label->font();
  twelve.setPointSizeF(12);
  label->setFont(twelve);
  name_ = new QLineEdit(QString::fromStdString(swatch.name), this);
  name_->setFixedWidth(220);
  nameRow->addWidget(label);
  nameRow->addWidget(name_);
  nameRow->addStretch(1);
  column->addLayout(nameRow);

  as_cmyk_ = new QCheckBox("CMYK swatch (screen preview is a simulation)", this);
  QFont eleven = as_cmyk_->font();
  eleven.setPointSizeF(11);
  as_cmyk_->setFont(eleven);
  as_cmyk_->setChecked(swatch.isCMYK());
  auto* boxRow = new QHBoxLayout();
  boxRow->setContentsMargins(16, 8, 16, 0);
  boxRow->addWidget(as_cmyk_);
  column->addLayout(boxRow);

  const WexoRgb start = rgbFromHex(swatchOptionsStartHex(swatch));
  WexoPickerCallbacks callbacks;
  callbacks.onCancel = std::move(onCancel);
  callbacks.onChange = std::move(onPreview);
  // Copies of the callback below share this one handler instead of each copying it.
  auto ok = std::make_shared<OK>(std::move(onOK));
  callbacks.onOKCMYK = [this, ok](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
    (*ok)(name_->text().toStdString(), hex, as_cmyk_->isChecked(), cmyk);
  };
  picker_ = new WexoColorPickerWidget("Swatch Color", true, WexoColorValue{start.r, start.g, start.b},
                                      std::move(callbacks), this);
  // The four inks are dereferenced unchecked, so isCMYK() must imply that all are set. Pinning
  // comes after construction, which only receives RGB, and before refresh(), so the first refresh
  // already works from the exact inks.
  if (swatch.isCMYK()) picker_->model().pinCMYK(WexoCMYKPercent{*swatch.c, *swatch.m, *swatch.y, *swatch.k});
  picker_->refresh();
  column->addWidget(picker_);
}

}  // namespace brenlow
