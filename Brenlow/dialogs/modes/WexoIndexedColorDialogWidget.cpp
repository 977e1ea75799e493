/*
 * Offers bit depth, palette and dither as three sets of radio rows, each click going to a shared
 * model. The rows do not mark themselves from the click in this code: the model's changed callback
 * runs refresh(), which sets the selection of every row from the model. Row positions carry
 * meaning, so the order used when building the rows must match the order refresh() expects.
 */
#include "Brenlow/dialogs/modes/WexoIndexedColorDialogWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

// Gives the box a layout with its title on top and returns it, so the caller adds its rows below
// the title.
QVBoxLayout* titled_column(QWidget* box, const char* title, int spacing) {
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(semiboldLabel(title, box));
  return column;
}

}  // namespace

WexoIndexedColorDialogWidget::WexoIndexedColorDialogWidget(std::shared_ptr<WexoIndexedColorDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoIndexedColorDialog* m = model_.get();
  frame_ = beginModeDialog(this, 420);

  auto* depth = new QWidget(this);
  QVBoxLayout* depth_rows = titled_column(depth, "Resolution", 6);
  for (int i = 0; i < 6; ++i) {
    // Maps row 0 to 3 bits and row 5 to 8 bits. refresh() uses the same offset of 3, so the two
    // must change together.
    const int bits = i + 3;
    depths_[i] = new WexoStdRadioRow(std::to_string(bits) + " bits/pixel", false, true,
                                     [m, bits] { m->chooseDepth(bits); }, depth);
    depth_rows->addWidget(depths_[i]);
  }
  frame_.column->addWidget(sectionBox(depth));

  auto* choices = new QWidget(this);
  auto* columns = new QHBoxLayout(choices);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(20);
  auto* palette = new QWidget(choices);
  QVBoxLayout* palette_rows = titled_column(palette, "Palette", 6);
  // Titles and values are paired by index, and refresh() addresses the rows by these positions.
  const std::int64_t palette_values[3] = {WexoIndexedColorDialog::kExact, WexoIndexedColorDialog::kUniform,
                                          WexoIndexedColorDialog::kAdaptive};
  const char* palette_titles[3] = {"Exact", "Uniform", "Adaptive"};
  for (int i = 0; i < 3; ++i) {
    const std::int64_t value = palette_values[i];
    palettes_[i] = new WexoStdRadioRow(palette_titles[i], false, true, [m, value] { m->choosePalette(value); }, palette);
    palette_rows->addWidget(palettes_[i]);
  }
  palette_rows->addStretch(1);
  auto* dither = new QWidget(choices);
  QVBoxLayout* dither_rows = titled_column(dither, "Dither", 6);
  const char* dither_titles[3] = {"None", "Pattern", "Diffusion"};
  for (int i = 0; i < 3; ++i) {
    // The row index itself is the dither value: 0 for None, 1 for Pattern, 2 for Diffusion.
    dithers_[i] = new WexoStdRadioRow(dither_titles[i], false, true, [m, i] { m->chooseDither(i); }, dither);
    dither_rows->addWidget(dithers_[i]);
  }
  dither_rows->addStretch(1);
  columns->addWidget(palette, 1);
  columns->addWidget(dither, 1);
  frame_.column->addWidget(sectionBox(choices));

  // Read once while building; an empty text adds no line, and refresh() does not update it.
  const std::string count = m->colorCountLine();
  if (!count.empty()) {
    QLabel* line = secondaryLabel(QString::fromStdString(count), this);
    QFont font = line->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    line->setFont(font);
    frame_.column->addWidget(line);
  }
  endModeDialog(this, frame_, false, "OK", [m] { m->ok(); }, [m] { m->cancel(); });
  model_->changed = [this] { refresh(); };
  // Rows are created unselected, so this first call is what marks the model's current choices.
  refresh();
}

// Stops the shared model from calling back into a widget that no longer exists.
WexoIndexedColorDialogWidget::~WexoIndexedColorDialogWidget() { model_->changed = nullptr; }

void WexoIndexedColorDialogWidget::refresh() {
  for (int i = 0; i < 6; ++i) depths_[i]->setSelected(model_->bits() == i + 3);
  const std::int64_t palette = model_->palette();
  palettes_[0]->setSelected(palette == WexoIndexedColorDialog::kExact);
  palettes_[0]->setEnabled(model_->exactAvailable());
  // The middle row serves two palette values, kUniform and kSystem. Its title comes from the model
  // each time, and it counts as selected for either value, although a click on it passes kUniform.
  palettes_[1]->setText(QString::fromStdString(model_->middlePaletteTitle()));
  palettes_[1]->setSelected(palette == WexoIndexedColorDialog::kUniform || palette == WexoIndexedColorDialog::kSystem);
  palettes_[2]->setSelected(palette == WexoIndexedColorDialog::kAdaptive);
  for (int i = 0; i < 3; ++i) dithers_[i]->setSelected(model_->dither() == i);
  update();
}

}  // namespace brenlow
